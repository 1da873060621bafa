// Full-text hits and the suggestions for words typed without accents,
// driven by real key presses and clicks.
#include "EntryPopup.h"
#include "TextScans.h"
#include "NoMatchCue.h"
#include "WholeEntries.h"
#include "WindowFixture.h"
#include "WrappingRenderer.h"

#include <wx/scrolbar.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>
#include <wx/dcclient.h>
#include <wx/uiaction.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

class FullTextTest : public PanelWindowTest {
protected:
    void SetUp() override
    {
        PanelWindowTest::SetUp();
        OpenTwoLetterDictionary();
        FocusSearchBox();
    }

    bool Label(const wxString &text)
    {
        return PumpUntil([&] { return panel->nameLabel->GetLabel() == text; });
    }

    // Waits for hits to be shown and the search to come to an end.
    bool Hits(int count)
    {
        return PumpUntil([&] { return panel->nameLabel->GetLabel() == HitCountLabel(size_t(count)) &&
                                      panel->table->GetNumberRows() == count; });
    }

    // The dictionary line shown at the top of the grid.
    int32_t TopDictionaryLine() const { return panel->table->DictionaryLine(panel->topRow); }

    void ClickToggle()
    {
        wxToggleButton *toggle = panel->Scans().toggle;
        sim.MouseMove(toggle->GetScreenRect().GetPosition() + toggle->GetSize() / 2);
        sim.MouseClick();
    }

    wxUIActionSimulator sim;
};

// Row r of the two-letter dictionary has the headword of letters r / 10 and
// r % 10; every tenth translation, from row 3 on, is long, the rest "word r".
wxString Headword(int32_t row)
{
    return wxString(wxUniChar('a' + row / 10)) + wxUniChar('a' + row % 10);
}

// Which columns of the screen rectangle (x, y, width, height) show the
// marker colour behind matched text in some pixel, as the display shows
// them: the letters drawn over the marker hide it only in part.
std::vector<bool> MarkedColumns(int x, int y, int width, int height)
{
    std::vector<bool> marked;
    Display *display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return marked;
    XImage *image =
        XGetImage(display, DefaultRootWindow(display), x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    const wxColour &m = WrappingRenderer::kMatchMarker;
    for (int i = 0; image != nullptr && i < width; ++i) {
        bool any = false;
        for (int k = 0; k < height && !any; ++k) {
            const unsigned long p = XGetPixel(image, i, k);
            any = ((p >> 16) & 0xff) == m.Red() && ((p >> 8) & 0xff) == m.Green() && (p & 0xff) == m.Blue();
        }
        marked.push_back(any);
    }
    if (image != nullptr)
        XDestroyImage(image);
    XCloseDisplay(display);
    return marked;
}

// Whole-word hits come first, and in every hit the text matched is drawn on
// the marker colour, read from the screen: exactly under the matched
// letters of "a dog barks", "dog" and "the dogs run", and nowhere once
// every row is shown again.
TEST_F(FullTextTest, WholeWordHitsComeFirstAndTheMatchedTextIsMarked)
{
    ASSERT_TRUE(panel->table->OpenDictionary(
        MakeDictionary(dir, "dogs", LetterTable(1), {"ant\tthe dogs run", "bee\ta dog barks", "cat\thotdog", "dog\tpes"})));
    panel->grid->SetColSize(0, 80);
    panel->grid->SetColSize(1, 200);
    FocusSearchBox();
    sim.Char('f', wxMOD_CONTROL);
    ASSERT_TRUE(PumpUntil([&] { return panel->Scans().Active(); }));
    sim.Text("dog");
    ASSERT_TRUE(Hits(4));
    std::vector<wxString> order;
    for (int r = 0; r < 4; r++)
        order.push_back(panel->grid->GetCellValue(panel->grid->GridRow(r), 0));
    EXPECT_EQ(order, (std::vector<wxString>{"bee", "dog", "ant", "cat"}));

    wxClientDC dc(panel->grid->GetGridWindow());
    dc.SetFont(panel->grid->GetDefaultCellFont());
    // The marked span of each cell: the text before the match and through it.
    const struct {
        int hit, col;
        const char *before, *through;
    } cells[] = {{0, 1, "a ", "a dog"}, {1, 0, "", "dog"}, {2, 1, "the ", "the dog"}, {3, 1, "hot", "hotdog"}};
    for (const auto &c : cells) {
        SCOPED_TRACE(c.through);
        const wxRect cell = panel->grid->CellToRect(panel->grid->GridRow(c.hit), c.col);
        const wxPoint at = panel->grid->GetGridWindow()->ClientToScreen(
            panel->grid->CalcScrolledPosition(cell.GetPosition()));
        // Text starts two pixels in, its first line two pixels down.
        const int left = at.x + 2 + dc.GetTextExtent(c.before).x, right = at.x + 2 + dc.GetTextExtent(c.through).x;
        const int y = at.y + 2, height = dc.GetCharHeight();
        std::vector<bool> marked;
        ASSERT_TRUE(PumpUntil([&] {
            marked = MarkedColumns(at.x, y, cell.width - 2, height);
            return !marked.empty() && marked[size_t(right - 1 - at.x)];
        }));
        for (int x = at.x; x < at.x + cell.width - 2; x++) {
            const bool inside = x >= left && x < right, edge = x == left - 1 || x == right;
            if (!edge) {
                EXPECT_EQ(marked[size_t(x - at.x)], inside) << "pixel " << x - at.x << " of the cell";
            }
        }
    }

    sim.Char(WXK_ESCAPE);
    ASSERT_TRUE(PumpUntil([&] { return !panel->Scans().Active(); }));
    const wxRect cell = panel->grid->CellToRect(panel->grid->GridRow(panel->topRow), 1);
    const wxPoint at =
        panel->grid->GetGridWindow()->ClientToScreen(panel->grid->CalcScrolledPosition(cell.GetPosition()));
    EXPECT_TRUE(PumpUntil([&] {
        const std::vector<bool> marked = MarkedColumns(at.x, at.y + 2, cell.width - 2, dc.GetCharHeight());
        return !marked.empty() && std::none_of(marked.begin(), marked.end(), [](bool b) { return b; });
    }));
}

TEST_F(FullTextTest, CtrlFShowsTheHitsAndEnterGoesBackWithTheTopHitOnTop)
{
    sim.Char('f', wxMOD_CONTROL);
    ASSERT_TRUE(PumpUntil([&] { return panel->Scans().Active(); }));
    EXPECT_TRUE(panel->Scans().toggle->GetValue());
    sim.Text("LONG");  // case is left aside
    ASSERT_TRUE(Hits(10));
    EXPECT_EQ(panel->topRow, 0);
    EXPECT_EQ(TopDictionaryLine(), 3);
    EXPECT_EQ(panel->grid->GetCellValue(0, 0), "ad");
    EXPECT_EQ(panel->grid->GetCellValue(9, 0), "jd");

    sim.Char(WXK_DOWN);
    ASSERT_TRUE(PumpUntil([&] { return panel->topRow == 1; }));
    EXPECT_TRUE(RowAtTop(1));
    sim.Char(WXK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return !panel->Scans().Active(); }));
    EXPECT_FALSE(panel->Scans().toggle->GetValue());
    EXPECT_EQ(panel->table->GetNumberRows(), 100);
    EXPECT_EQ(panel->topRow, 13);
    EXPECT_TRUE(RowAtTop(13));
    EXPECT_EQ(panel->nameLabel->GetLabel(), "Quillo");
    EXPECT_EQ(panel->searchBox->GetValue(), "LONG");

    // Ctrl+F again shows the same hits, and leaves them as Enter does.
    sim.Char('f', wxMOD_CONTROL);
    ASSERT_TRUE(Hits(10));
    sim.Char(WXK_PAGEDOWN);  // 10 hits: a page down would pass the last
    sim.Char(WXK_DOWN);
    sim.Char(WXK_DOWN);
    ASSERT_TRUE(PumpUntil([&] { return panel->topRow == 2; }));
    sim.Char('f', wxMOD_CONTROL);
    ASSERT_TRUE(PumpUntil([&] { return !panel->Scans().Active(); }));
    EXPECT_EQ(panel->topRow, 23);
    EXPECT_TRUE(RowAtTop(23));
}

TEST_F(FullTextTest, TheToggleShowsTheHitsAndEscapeGoesBack)
{
    sim.Text("word 2");
    ASSERT_TRUE(PumpUntil([&] { return panel->searchBox->GetValue() == "word 2"; }));
    ClickToggle();
    // "word 2" and "word 20" to "word 29" but for the long row 23.
    ASSERT_TRUE(Hits(10));
    EXPECT_TRUE(panel->Scans().Active());
    EXPECT_EQ(wxWindow::FindFocus(), panel->searchBox);  // typing goes on in the box
    const int32_t expected[] = {2, 20, 21, 22, 24, 25, 26, 27, 28, 29};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(panel->grid->GetCellValue(i, 0), Headword(expected[i])) << "hit " << i;

    sim.Char(WXK_DOWN);
    ASSERT_TRUE(PumpUntil([&] { return panel->topRow == 1; }));
    sim.Char(WXK_ESCAPE);
    ASSERT_TRUE(PumpUntil([&] { return !panel->Scans().Active(); }));
    EXPECT_EQ(panel->topRow, 20);
    EXPECT_TRUE(RowAtTop(20));

    // The toggle switches back too, here with no hit: then the box's word is
    // looked up as usual.
    ClickToggle();
    ASSERT_TRUE(Hits(10));
    sim.Text("x");
    ASSERT_TRUE(Hits(0));
    ClickToggle();
    ASSERT_TRUE(PumpUntil([&] { return !panel->Scans().Active(); }));
    EXPECT_EQ(panel->table->GetNumberRows(), 100);
    EXPECT_EQ(panel->topRow, 99);  // "word 2x" sorts after every headword
}

TEST_F(FullTextTest, EachKeySearchesAgainAndTheKeysPageThroughTheHits)
{
    sim.Char('f', wxMOD_CONTROL);
    sim.Text("wor");
    ASSERT_TRUE(Hits(90));
    const struct {
        int key;
        int32_t top;       // in the hits
        int32_t rowOfTop;  // in the dictionary
    } steps[] = {{WXK_PAGEDOWN, 10, 11}, {WXK_PAGEDOWN, 20, 22}, {WXK_UP, 19, 21}, {WXK_PAGEUP, 9, 10},
                 {WXK_PAGEUP, 9, 10},  // past the first hit: dropped
                 {WXK_UP, 8, 9}};
    for (const auto &s : steps) {
        sim.Char(s.key);
        PumpUntil([&] { return panel->topRow == s.top; }, 500);
        EXPECT_EQ(panel->topRow, s.top) << "key " << s.key;
        EXPECT_EQ(TopDictionaryLine(), s.rowOfTop) << "key " << s.key;
        EXPECT_TRUE(RowAtTop(s.top)) << "key " << s.key;
    }
    // Typing on starts from the first hit of the new text.
    sim.Text("d 9");
    ASSERT_TRUE(Hits(10));
    EXPECT_EQ(panel->topRow, 0);
    EXPECT_EQ(TopDictionaryLine(), 9);
    sim.Char(WXK_BACK);
    sim.Char(WXK_BACK);
    ASSERT_TRUE(Hits(90));
    sim.Char(WXK_DELETE);  // at the end: empties the box
    ASSERT_TRUE(Hits(0));
    EXPECT_EQ(TopDictionaryLine(), -1);
    sim.Text("\"word 1\"");  // quoted: exact, so "word 10" and on are hits, "word 3" not
    ASSERT_TRUE(Hits(10));
    EXPECT_EQ(TopDictionaryLine(), 1);
}

TEST_F(FullTextTest, EntriesAndTheNoMatchTintFollowTheHits)
{
    sim.Char('f', wxMOD_CONTROL);
    sim.Text("long");
    ASSERT_TRUE(Hits(10));
    sim.Char(WXK_DOWN);
    ASSERT_TRUE(PumpUntil([&] { return panel->topRow == 1; }));
    // F2 shows the top hit's entry; Escape closes it first, then leaves.
    sim.Char(WXK_F2);
    ASSERT_TRUE(PumpUntil([&] { return panel->Entries().OpenEntry() != nullptr; }));
    EXPECT_EQ(panel->Entries().OpenEntry()->Headword(), "bd");
    sim.Char(WXK_ESCAPE);
    ASSERT_TRUE(PumpUntil([&] { return panel->Entries().OpenEntry() == nullptr; }));
    PumpEvents(100);
    EXPECT_TRUE(panel->Scans().Active());

    // No hit tints the box, a hit takes the tint off.
    sim.Text("x");
    ASSERT_TRUE(Hits(0));
    ASSERT_TRUE(PumpUntil([&] { return panel->Cue().Shown(); }));
    sim.Char(WXK_BACK);
    ASSERT_TRUE(Hits(10));
    EXPECT_FALSE(panel->Cue().Shown());
    sim.Char(WXK_ESCAPE);
    ASSERT_TRUE(PumpUntil([&] { return !panel->Scans().Active(); }));
    EXPECT_EQ(panel->topRow, 3);
}

TEST_F(FullTextTest, HitsAreSizedToTheirTextAsTheyComeIn)
{
    OpenTwoLetterDictionary(20, true);
    sim.Char('f', wxMOD_CONTROL);
    sim.Text("long");
    ASSERT_TRUE(Hits(10));
    // Every hit is a long translation, wrapped in the narrow column.
    ASSERT_TRUE(PumpUntil([&] { return panel->grid->GetRowSize(0) > 20; }));
    EXPECT_GT(panel->grid->GetRowSize(9), 20);
    sim.Char(WXK_BACK);
    ASSERT_TRUE(PumpUntil([&] { return panel->searchBox->GetValue() == "lon"; }));
    sim.Text("g");
    // The search starts again with the text (until then the hits of "lon",
    // as many, are shown).
    ASSERT_TRUE(PumpUntil([&] { return panel->searchBox->GetValue() == "long"; }));
    ASSERT_TRUE(Hits(10));
    EXPECT_GT(panel->grid->GetRowSize(0), 20);
}

TEST_F(FullTextTest, ASwitchedDictionaryIsSearchedInItsTurn)
{
    panel->dictionaries[0] = TwoLetterDictionary(dir, 20, false);
    panel->dictionaries[1] = MakeDictionary(dir, "other", AsciiTable(), {"long\tdlouhy", "short\tkratky"});
    panel->dictionaryCount = 2;
    panel->currentDictionary = 0;
    sim.Char('f', wxMOD_CONTROL);
    sim.Text("long");
    ASSERT_TRUE(Hits(10));
    sim.Char(WXK_RIGHT, wxMOD_ALT);
    ASSERT_TRUE(PumpUntil([&] { return panel->currentDictionary == 1; }));
    ASSERT_TRUE(Hits(1));
    EXPECT_EQ(panel->grid->GetCellValue(0, 0), "long");
    EXPECT_EQ(TopDictionaryLine(), 0);
    sim.Char(WXK_LEFT, wxMOD_ALT);
    ASSERT_TRUE(Hits(10));
    sim.Char(WXK_ESCAPE);
    ASSERT_TRUE(PumpUntil([&] { return !panel->Scans().Active(); }));
    EXPECT_EQ(panel->nameLabel->GetLabel(), "Test");
    EXPECT_EQ(panel->topRow, 3);
}

// More hits than the grid's window of rows holds: the window moves through
// the hits, and an entry shown by key or by the mouse is the hit's.
TEST_F(FullTextTest, PagingFarIntoManyHitsKeepsEachRowWithItsHit)
{
    // Row r: a three-letter headword of r's digits in base 26, "even" or
    // "odd" in its translation.
    auto headword = [](int r) {
        return wxString(wxUniChar('a' + r / 676)) + wxUniChar('a' + r / 26 % 26) + wxUniChar('a' + r % 26);
    };
    std::vector<std::string> lines;
    for (int r = 0; r < 400; ++r)
        lines.push_back(headword(r).ToStdString() + "\t" + (r % 2 ? "odd " : "even ") + std::to_string(r));
    ASSERT_TRUE(panel->table->OpenDictionary(MakeDictionary(dir, "many", AsciiTable(), lines)));
    sim.Char('f', wxMOD_CONTROL);
    sim.Text("even");
    ASSERT_TRUE(Hits(200));
    // The scroll bar beside the grid goes over the hits: its last position
    // puts the last hit on top.
    EXPECT_EQ(panel->Shown().RowBar()->GetRange() - panel->Shown().RowBar()->GetThumbSize(), 199);
    for (int i = 0; i < 15; ++i)
        sim.Char(WXK_PAGEDOWN);
    ASSERT_TRUE(PumpUntil([&] { return panel->topRow == 150; }));
    EXPECT_EQ(TopDictionaryLine(), 300);
    ASSERT_GT(panel->grid->FirstTableRow(), 0);  // the window no longer starts at the first hit
    const int top = panel->grid->GridRow(150);
    ASSERT_GE(top, 0);
    EXPECT_EQ(panel->grid->GetCellValue(top, 0), headword(300));
    EXPECT_EQ(panel->grid->GetCellValue(top + 1, 0), headword(302));

    sim.Char(WXK_F2);
    ASSERT_TRUE(PumpUntil([&] { return panel->Entries().OpenEntry() != nullptr; }));
    EXPECT_EQ(panel->Entries().OpenEntry()->Headword(), headword(300));
    sim.Char(WXK_ESCAPE);
    ASSERT_TRUE(PumpUntil([&] { return panel->Entries().OpenEntry() == nullptr; }));

    // The mouse resting on the second row shown.
    const wxRect cell = panel->grid->CellToRect(top + 1, 1);
    const wxPoint at = panel->grid->GetGridWindow()->ClientToScreen(
        panel->grid->CalcScrolledPosition(cell.GetPosition() + wxPoint(cell.width / 2, cell.height / 2)));
    sim.MouseMove(at);
    PumpEvents(50);
    sim.MouseMove(at + wxPoint(3, 0));
    ASSERT_TRUE(PumpUntil([&] { return panel->Entries().OpenEntry() != nullptr; }));
    EXPECT_EQ(panel->Entries().OpenEntry()->Headword(), headword(302));
    sim.MouseMove(panel->ClientToScreen(wxPoint(200, 290)));  // off the grid
    ASSERT_TRUE(PumpUntil([&] { return panel->Entries().OpenEntry() == nullptr; }));

    sim.Char(WXK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return !panel->Scans().Active(); }));
    EXPECT_EQ(panel->topRow, 300);
    EXPECT_EQ(panel->grid->GetCellValue(panel->grid->GridRow(300), 0), headword(300));
    EXPECT_EQ(panel->Shown().RowBar()->GetRange() - panel->Shown().RowBar()->GetThumbSize(), 399);
    EXPECT_EQ(panel->Shown().RowBar()->GetThumbPosition(), 300);
}

// Czech headwords in UTF-8, in Czech order (z before ž).
class SuggestionTest : public PanelWindowTest {
protected:
    void SetUp() override
    {
        PanelWindowTest::SetUp();
        std::string table = " \t2\n";
        int code = 10;
        for (const char *letter : {"a", "b", "c", "d", "e", "ě", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o",
                                   "p", "r", "s", "t", "u", "v", "w", "x", "y", "ý", "z", "ž"})
            table += std::string(letter) + "\t" + std::to_string(code++) + "\n";
        const DictionaryDescriptor d = MakeDictionary(
            dir, "cs", table,
            {"zebra\tzebra", "zlato\tgold", "zub\ttooth", "žena\twoman", "žlutě\tyellowly", "žlutý\tyellow"},
            "UTF-8");
        ASSERT_TRUE(panel->table->OpenDictionary(d));
        ASSERT_EQ(panel->table->GetNumberRows(), 6);
        FocusSearchBox();
    }

    wxUIActionSimulator sim;
};

TEST_F(SuggestionTest, AWordTypedWithoutAccentsOffersHeadwordsAndTabTakesTheFirst)
{
    sim.Text("zlu");
    ASSERT_TRUE(PumpUntil([&] { return panel->nameLabel->GetLabel() == wxString::FromUTF8("žlutě, žlutý"); }))
        << panel->nameLabel->GetLabel();
    EXPECT_EQ(panel->topRow, 2);  // "zub": no headword begins with "zlu"
    // The headword the word is once accents are left aside comes first,
    // then the others near it.
    const wxString offered = wxString::FromUTF8("žlutý, žlutě, zlato");
    sim.Text("ty");
    ASSERT_TRUE(PumpUntil([&] { return panel->nameLabel->GetLabel() == offered; })) << panel->nameLabel->GetLabel();

    sim.Char(WXK_TAB);
    ASSERT_TRUE(PumpUntil([&] { return panel->topRow == 5; }));
    EXPECT_EQ(panel->searchBox->GetValue(), wxString::FromUTF8("žlutý"));
    EXPECT_EQ(panel->nameLabel->GetLabel(), offered);
    EXPECT_EQ(wxWindow::FindFocus(), panel->searchBox);

    // A word some headword begins with offers nothing, and Tab then keeps
    // its usual meaning (the panel hands the focus back to the box): no
    // text is taken and nothing is looked up.
    sim.Char(WXK_BACK);
    ASSERT_TRUE(PumpUntil([&] { return panel->searchBox->GetValue() == wxString::FromUTF8("žlut"); }));
    PumpEvents(100);
    EXPECT_EQ(panel->nameLabel->GetLabel(), "Quillo");
    const uint64_t searchesBefore = searches;
    sim.Char(WXK_TAB);
    PumpEvents(200);
    EXPECT_EQ(panel->searchBox->GetValue(), wxString::FromUTF8("žlut"));
    EXPECT_EQ(searches, searchesBefore);
    EXPECT_EQ(panel->topRow, 4);
}

TEST(FullTextLabels, CountsAndSuggestions)
{
    const struct {
        size_t n;
        const char *label;
    } counts[] = {{0, "0 hits"}, {1, "1 hit"}, {999, "999 hits"}, {1000, "1,000 hits"}, {1234, "1,234 hits"},
                  {1234567, "1,234,567 hits"}};
    for (const auto &c : counts)
        EXPECT_EQ(HitCountLabel(c.n), c.label);
    EXPECT_EQ(SearchStatusLabel(3, ScanState::Done), "3 hits");
    EXPECT_EQ(SearchStatusLabel(0, ScanState::Changed), "The text changed during the search");
    EXPECT_EQ(SuggestionLabel({"a", "b"}, false), "a, b");
    EXPECT_EQ(SuggestionLabel({"a"}, true), "a, ...");
}

}  // namespace
