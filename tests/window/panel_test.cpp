// The search panel on real windows: construction, layout, column drags,
// searching with the auto-size band, row moves and the one-shot timer.
#include "WindowFixture.h"

#include "TextScans.h"
#include "QuilloBitmap.h"
#include "TextWrap.h"
#include "WrappingRenderer.h"
#include "modal_boxes.h"
#include "viewer_folder.h"

#include <algorithm>
#include <cstring>
#include <map>

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/scrolbar.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>
#include <wx/tokenzr.h>
#include <wx/uiaction.h>

#include <glib.h>

namespace {
// Expects the rows from top down that fill grid's visible height (at
// least one pixel of it) sized, no longer the 40 they started at; returns
// the row after them.
int ExpectShownRowsSized(QuilloGrid &grid, int top)
{
    const int shown = grid.GetGridWindow()->GetClientSize().y;
    EXPECT_GT(shown, 0);
    int row = top, filled = 0;
    for (; filled < shown && row < grid.GetNumberRows(); ++row) {
        EXPECT_NE(grid.GetRowSize(row), 40) << "row " << row;
        filled += grid.GetRowSize(row);
    }
    EXPECT_GE(filled, shown);
    return row;
}
}

TEST_F(PanelWindowTest, ConstructionLeavesAnEmptyReadOnlyGridAndFocusInTheBox)
{
    EXPECT_EQ(panel->dictionaryCount, 0);
    EXPECT_EQ(panel->currentDictionary, -1);
    EXPECT_EQ(panel->pendingResize, 0);
    EXPECT_EQ(panel->topRow, 0);
    // No ./pict/ here: the logo is the built-in one, 28 x 28, always on.
    ASSERT_NE(panel->logoButton, nullptr);
    EXPECT_EQ(panel->logoButton->GetSize(), wxSize(28, 28));
    EXPECT_TRUE(panel->logoButton->state);
    for (QuilloBitmap *b : panel->dictionaryButtons)
        EXPECT_EQ(b, nullptr);
    EXPECT_FALSE(panel->table->recodeActive);
    EXPECT_EQ(panel->table->recodeCount, 0);
    EXPECT_FALSE(panel->timer.IsRunning());

    EXPECT_EQ(panel->searchLabel->GetLabel(), "Search:");
    EXPECT_EQ(panel->nameLabel->GetLabel(), "Quillo");
    // The grid shows the table's rows through a window onto them.
    const auto *window = dynamic_cast<RowWindowTable *>(panel->grid->GetTable());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Rows(), panel->table.get());
    EXPECT_EQ(panel->grid->GetNumberRows(), 0);
    EXPECT_EQ(panel->grid->GetRowLabelSize(), 0);
    EXPECT_EQ(panel->grid->GetColLabelSize(), 0);
    EXPECT_EQ(panel->grid->GetCellHighlightPenWidth(), 0);
    EXPECT_EQ(panel->grid->GetCellHighlightROPenWidth(), 0);
    EXPECT_FALSE(panel->grid->IsEditable());
    // Rows are scrolled a pixel at a time, so a row can stand exactly at
    // the top.
    EXPECT_EQ(panel->grid->GetScrollLineY(), 1);

    // Children in the order label, name label, search box, grid, the grid's
    // scroll bar, the full-text toggle and the logo.
    const wxWindowList &children = panel->GetChildren();
    ASSERT_EQ(children.size(), 7u);
    EXPECT_EQ(children[0], panel->searchLabel);
    EXPECT_EQ(children[1], panel->nameLabel);
    EXPECT_EQ(children[2], panel->searchBox);
    EXPECT_EQ(children[3], panel->grid);
    EXPECT_EQ(children[4], panel->Shown().RowBar());
    EXPECT_EQ(children[5], panel->Scans().toggle);
    EXPECT_EQ(children[6], panel->logoButton);
    EXPECT_FALSE(panel->Scans().toggle->GetValue());

    FocusSearchBox();
    EXPECT_EQ(wxWindow::FindFocus(), panel->searchBox);

    // With nothing loaded, searching and moving scroll nothing.
    panel->SearchWord(true);
    panel->ScrollRows(1);
    EXPECT_EQ(panel->topRow, 0);
}

TEST_F(PanelWindowTest, LayoutOfAPanelWithALogoAndThreeButtons)
{
    // A 60 x 40 logo comes from the pictures the panel loads from its
    // working directory; the buttons' looks are as large as their backgrounds.
    WritePng(dir.path() + "/pict/logo.png", 60, 40, wxColour(200, 40, 40));
    WritePng(dir.path() + "/pict/butt-on.png", 60, 40, wxColour(200, 40, 40));
    WritePng(dir.path() + "/pict/butt-off.png", 60, 40, wxColour(200, 40, 40));
    frame->Destroy();
    frame = new wxFrame(nullptr, wxID_ANY, "Quillo window test", wxPoint(0, 0), wxSize(300, 300));
    {
        WorkingDirectory cd(dir.path());
        panel = new QuilloPanel(frame, wxID_ANY);
    }
    ASSERT_NE(panel->logoButton, nullptr);
    EXPECT_EQ(panel->logoButton->GetId(), 100);
    EXPECT_TRUE(panel->logoButton->state);

    wxBitmap picture(24, 24);
    wxBitmap background(24, 24);
    for (int i = 0; i < 3; ++i)
        panel->dictionaryButtons[i] =
            new QuilloBitmap(panel, 101 + i, &picture, wxPoint(10, 10), wxDefaultSize, &background, &background);
    panel->dictionaryCount = 3;

    // The label's and the box's sizes depend on the font; give them the
    // sizes of the worked example.
    panel->searchLabel->SetSize(45, 13);
    panel->searchBox->SetSize(100, 21);
    panel->Scans().toggle->SetSize(40, 25);
    frame->SetClientSize(400, 300);
    frame->Show();
    ASSERT_TRUE(PumpUntil([&] { return frame->IsShownOnScreen() && panel->GetClientSize() == wxSize(400, 300); }));
    panel->SendSizeEvent();
    PumpEvents(50);

    EXPECT_EQ(panel->logoButton->GetRect(), wxRect(340, 0, 60, 40));
    EXPECT_EQ(panel->searchLabel->GetRect(), wxRect(5, 13, 45, 13));
    // The box leaves room for the full-text toggle, 5 pixels left of the logo.
    EXPECT_EQ(panel->searchBox->GetRect(), wxRect(55, 9, 235, 21));
    EXPECT_EQ(panel->Scans().toggle->GetRect(), wxRect(295, 7, 40, 25));
    // The grid's area: the grid, and its scroll bar in the 20 pixels at the
    // right that the columns leave.
    EXPECT_EQ(panel->grid->GetRect(), wxRect(5, 45, 370, 220));
    EXPECT_EQ(panel->Shown().RowBar()->GetRect(), wxRect(375, 45, 20, 220));
    const wxSize name = panel->nameLabel->GetSize();
    EXPECT_EQ(panel->nameLabel->GetPosition(), wxPoint(5, 270 + (30 - name.y) / 2));
    const int xs[] = {313, 343, 373};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(panel->dictionaryButtons[i]->GetRect(), wxRect(xs[i], 270, 24, 24)) << "button " << i;
    EXPECT_EQ(panel->grid->GetColSize(1), 390 - panel->grid->GetColSize(0) - 20);
}

TEST_F(PanelWindowTest, ColumnDragsSetTheFirstColumnUnlessTooCloseToAnEdge)
{
    OpenTwoLetterDictionary();
    // Below the built-in logo's 28-pixel bar.
    ASSERT_EQ(panel->grid->GetRect().Union(panel->Shown().RowBar()->GetRect()).GetSize(), wxSize(390, 232));
    const struct {
        int x;
        int col0;
        int col1;
    } cases[] = {{150, 150, 220}, {10, 100, 270}, {360, 100, 270}};
    for (const auto &c : cases) {
        panel->grid->SetColSize(0, 100);
        panel->grid->SetColSize(1, 270);
        // What the grid sends when the user lets go of a dragged border.
        wxGridSizeEvent event(panel->grid->GetId(), wxEVT_GRID_COL_SIZE, panel->grid, 0, c.x, 5);
        panel->grid->GetEventHandler()->ProcessEvent(event);
        EXPECT_EQ(panel->grid->GetColSize(0), c.col0) << "x = " << c.x;
        EXPECT_EQ(panel->grid->GetColSize(1), c.col1) << "x = " << c.x;
    }
}

TEST_F(PanelWindowTest, DraggingTheColumnBorderWithTheMouseKeepsTheGridFilled)
{
    OpenTwoLetterDictionary();
    panel->grid->SetColSize(0, 100);
    panel->grid->SetColSize(1, 270);
    frame->Raise();
    PumpEvents(50);
    wxWindow *cells = panel->grid->GetGridWindow();
    wxUIActionSimulator sim;
    sim.MouseMove(cells->ClientToScreen(wxPoint(100, 10)));
    PumpEvents(50);
    sim.MouseDown();
    PumpEvents(50);
    sim.MouseMove(cells->ClientToScreen(wxPoint(125, 10)));
    PumpEvents(50);
    sim.MouseMove(cells->ClientToScreen(wxPoint(150, 10)));
    PumpEvents(50);
    sim.MouseUp();
    ASSERT_TRUE(PumpUntil([&] { return panel->grid->GetColSize(0) != 100; }));
    EXPECT_EQ(panel->grid->GetColSize(0), 150);
    EXPECT_EQ(panel->grid->GetColSize(1), 220);
}

TEST_F(PanelWindowTest, AWindowNarrowerThanTheFirstColumnAsksForNoNegativeWidth)
{
    static std::vector<wxString> failures;
    failures.clear();
    const wxAssertHandler_t before = wxSetAssertHandler(
        [](const wxString &, int, const wxString &, const wxString &cond, const wxString &) {
            failures.push_back(cond);
        });
    OpenTwoLetterDictionary(20, true);
    panel->grid->SetColSize(0, 300);
    frame->SetClientSize(150, 300);
    PumpUntil([&] { return panel->GetClientSize().x == 150; });
    panel->SendSizeEvent();
    PumpEvents(50);
    const int narrowWidth = panel->grid->GetColSize(1);
    frame->SetClientSize(400, 300);
    PumpUntil([&] { return panel->GetClientSize().x == 400; });
    panel->SendSizeEvent();
    PumpEvents(50);
    wxSetAssertHandler(before);

    EXPECT_TRUE(failures.empty()) << failures.front();
    EXPECT_EQ(narrowWidth, 0);
    // Made wide again, the second column takes the room the first leaves.
    EXPECT_EQ(panel->grid->GetColSize(1), 390 - 300 - 20);
}

TEST_F(PanelWindowTest, AWindowLowerThanItsBarsLeavesGtkNothingToRefuse)
{
    // GTK's criticals and warnings: a scroll bar squeezed below its arrows
    // and slider is one ("gtk_box_gadget_distribute: assertion 'size >= 0'").
    static std::vector<std::string> complaints;
    complaints.clear();
    const guint handler = g_log_set_handler(
        "Gtk", GLogLevelFlags(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL),
        [](const gchar *, GLogLevelFlags, const gchar *message, gpointer) { complaints.push_back(message); },
        nullptr);
    OpenTwoLetterDictionary(20, true);
    for (int height : {100, 60}) {
        frame->SetClientSize(400, height);
        PumpUntil([&] { return panel->GetClientSize().y == height; });
        panel->SendSizeEvent();
        PumpEvents(50);
    }
    g_log_remove_handler("Gtk", handler);

    EXPECT_TRUE(complaints.empty()) << complaints.front();
}

TEST_F(PanelWindowTest, OnlyAPressCarryingTheLogosIdShowsTheOlderAboutBox)
{
    AnsweredBoxes record(AnsweredBoxes::Boxes::Keep);
    int presses = 0;
    panel->Bind(wxEVT_LEFT_DOWN, [&](wxMouseEvent &event) {
        ++presses;
        event.Skip();
    });
    frame->Raise();
    PumpEvents(50);
    wxUIActionSimulator sim;
    sim.MouseMove(panel->ClientToScreen(wxPoint(200, 285)));  // the empty bottom strip
    sim.MouseClick();
    ASSERT_TRUE(PumpUntil([&] { return presses == 1; }));
    PumpEvents(50);
    EXPECT_TRUE(record.boxes.empty());

    wxMouseEvent press(wxEVT_LEFT_DOWN);
    press.SetId(QuilloPanel::kLogoId);
    panel->GetEventHandler()->ProcessEvent(press);
    wxCommandEvent command(wxEVT_BUTTON, QuilloPanel::kLogoId);
    panel->GetEventHandler()->ProcessEvent(command);
    wxCommandEvent other(wxEVT_BUTTON, 101);
    panel->GetEventHandler()->ProcessEvent(other);
    ASSERT_EQ(record.boxes.size(), 2u);
    for (const auto &box : record.boxes) {
        EXPECT_EQ(box.first, "About Quillo...");
        const wxArrayString lines = wxSplit(box.second, '\n', '\0');
        ASSERT_EQ(lines.size(), 5u) << box.second;
        EXPECT_EQ(lines[0], "Quillo - v.0.1");
    }
}

TEST_F(PanelWindowTest, SearchSizesTheBandAroundTheFoundRowAndPutsItAtTheTop)
{
    // Rows start 40 high; auto-sizing makes a one-line row lower and a
    // wrapped one higher, so every sized row differs from 40.
    OpenTwoLetterDictionary(40, true);
    panel->searchBox->ChangeValue("ad");  // row 3
    panel->SearchWord(true);
    EXPECT_EQ(panel->topRow, 3);
    // Before the grid is drawn, only the rows it shows are sized...
    const int row = ExpectShownRowsSized(*panel->grid, 3);
    EXPECT_EQ(panel->grid->GetRowSize(row), 40) << "row " << row;
    EXPECT_EQ(panel->grid->GetRowSize(2), 40);
    EXPECT_TRUE(RowAtTop(3));
    // ...the rest of the band is measured at idle time, which changes
    // nothing shown...
    RunIdleTime();
    EXPECT_EQ(panel->grid->GetRowSize(row), 40) << "row " << row;
    EXPECT_EQ(panel->grid->GetRowSize(2), 40);
    // ...and sized before a scroll, the top row kept on top.
    panel->Shown().FinishBand();
    for (int r = 0; r < 100; ++r)
        EXPECT_EQ(panel->grid->GetRowSize(r) != 40, r <= 52) << "row " << r;
    EXPECT_TRUE(RowAtTop(3));

    // Moving down sizes the rows entering the band below; moving up those
    // entering above.
    panel->ScrollRows(10);
    EXPECT_EQ(panel->topRow, 13);
    for (int r = 53; r < 100; ++r)
        EXPECT_EQ(panel->grid->GetRowSize(r) != 40, r <= 62) << "row " << r;
    EXPECT_TRUE(RowAtTop(13));

    panel->searchBox->ChangeValue("je");  // row 94: band 84 to 99
    panel->SearchWord(true);
    panel->Shown().FinishBand();
    EXPECT_EQ(panel->topRow, 94);
    for (int r = 63; r < 100; ++r)
        EXPECT_EQ(panel->grid->GetRowSize(r) != 40, r >= 84) << "row " << r;
    panel->ScrollRows(-10);  // rows 74 to 83 enter the band
    EXPECT_EQ(panel->topRow, 84);
    for (int r = 63; r < 84; ++r)
        EXPECT_EQ(panel->grid->GetRowSize(r) != 40, r >= 74) << "row " << r;
    EXPECT_TRUE(RowAtTop(84));
}

TEST_F(PanelWindowTest, AScrollRightAfterASearchSizesTheWholeBandFirst)
{
    // No idle time between the search and the key: the rows the search
    // left to it are sized by the scroll, above the new top row too.
    OpenTwoLetterDictionary(40, true);
    panel->searchBox->ChangeValue("je");  // row 94: band 84 to 99
    panel->SearchWord(true);
    panel->ScrollRows(-1);  // row 83 enters the band
    EXPECT_EQ(panel->topRow, 93);
    for (int r = 70; r < 100; ++r)
        EXPECT_EQ(panel->grid->GetRowSize(r) != 40, r >= 83) << "row " << r;
    EXPECT_TRUE(RowAtTop(93));
}

TEST_F(PanelWindowTest, AWindowMadeTallerAfterASearchShowsItsNewRowsSized)
{
    OpenTwoLetterDictionary(40, true);
    panel->searchBox->ChangeValue("ad");  // row 3
    panel->SearchWord(true);
    frame->SetClientSize(400, 700);
    ASSERT_TRUE(PumpUntil([&] { return panel->GetClientSize() == wxSize(400, 700); }));
    PumpEvents(20);
    ExpectShownRowsSized(*panel->grid, 3);
    EXPECT_TRUE(RowAtTop(3));
}

TEST_F(PanelWindowTest, WithoutAutoSizeTheSearchSizesNoRow)
{
    OpenTwoLetterDictionary(40, false);
    panel->searchBox->ChangeValue("bd");
    panel->SearchWord(false);
    EXPECT_EQ(panel->topRow, 13);
    for (int r = 0; r < 100; ++r)
        EXPECT_EQ(panel->grid->GetRowSize(r), 40) << "row " << r;
    EXPECT_TRUE(RowAtTop(13));
}

TEST_F(PanelWindowTest, TimerAppliesThePendingFrameSizeOnceThenSearches)
{
    OpenTwoLetterDictionary();
    const wxPoint position = frame->GetPosition();
    panel->pendingResize = 1;
    panel->pendingWidth = 350;
    panel->pendingHeight = 250;
    panel->searchBox->ChangeValue("ea");
    panel->timer.Start(QuilloPanel::kTimerDelayMs, wxTIMER_ONE_SHOT);
    ASSERT_TRUE(PumpUntil([&] { return panel->topRow == 40; }));
    EXPECT_EQ(panel->pendingResize, 0);
    EXPECT_EQ(frame->GetSize(), wxSize(350, 250));
    EXPECT_EQ(frame->GetPosition(), position);
    EXPECT_FALSE(panel->timer.IsRunning());

    // Without a pending size the frame keeps its size.
    frame->SetSize(320, 280);
    panel->searchBox->ChangeValue("gb");
    panel->timer.Start(QuilloPanel::kTimerDelayMs, wxTIMER_ONE_SHOT);
    ASSERT_TRUE(PumpUntil([&] { return panel->topRow == 61; }));
    EXPECT_EQ(frame->GetSize(), wxSize(320, 280));
}

// Sizing a band of rows at once gives every row the height, minimal height
// and position wxGrid's own AutoSizeRow gives it, row by row, whether the
// band grows or shrinks rows, overlaps rows sized before or reaches past the
// ends of the grid.
TEST_F(PanelWindowTest, BandSizingMatchesTheGridsRowByRowAutoSize)
{
    OpenTwoLetterDictionary(40, false);
    wxFrame *otherFrame = new wxFrame(nullptr, wxID_ANY, "row by row", wxPoint(420, 0), wxSize(300, 300));
    QuilloPanel *other = new QuilloPanel(otherFrame, wxID_ANY);
    otherFrame->SetClientSize(400, 300);
    otherFrame->Show();
    ASSERT_TRUE(PumpUntil([&] { return other->GetClientSize() == wxSize(400, 300); }));
    ASSERT_TRUE(other->table->OpenDictionary(
        TwoLetterDictionary(dir, 40, false)));
    other->grid->SetColSize(0, 100);
    other->SendSizeEvent();
    PumpEvents(20);
    ASSERT_EQ(other->grid->GetColSize(1), panel->grid->GetColSize(1));

    // The last bands come again after the translations' column narrowed and
    // widened: what a row measured before no longer holds.
    const int width = panel->grid->GetColSize(1);
    const struct {
        int from, to, width;
    } bands[] = {{3, 63, width}, {40, 100, width}, {-10, 10, width}, {90, 150, width},
                 {0, 100, width}, {0, 100, width / 2}, {0, 100, width * 2}};
    for (const auto &band : bands) {
        panel->grid->SetColSize(1, band.width);
        other->grid->SetColSize(1, band.width);
        other->grid->BeginBatch();
        for (int r = std::max(band.from, 0); r < std::min(band.to, 100); ++r)
            other->grid->AutoSizeRow(r, true);
        other->grid->EndBatch();
        panel->grid->BeginBatch();
        panel->grid->AutoSizeRowBand(band.from, band.to);
        panel->grid->EndBatch();
        for (int r = 0; r < 100; ++r) {
            SCOPED_TRACE(::testing::Message() << "band " << band.from << ".." << band.to << ", row " << r);
            ASSERT_EQ(panel->grid->GetRowSize(r), other->grid->GetRowSize(r));
            ASSERT_EQ(panel->grid->GetRowMinimalHeight(r), other->grid->GetRowMinimalHeight(r));
            ASSERT_EQ(panel->grid->CellToRect(r, 0), other->grid->CellToRect(r, 0));
        }
        EXPECT_EQ(panel->grid->GetVirtualSize(), other->grid->GetVirtualSize());
        // Both kinds of row were met: wrapped rows grow, one-line rows shrink.
        if (&band == &bands[0]) {
            EXPECT_GT(panel->grid->GetRowSize(3), 40);
            EXPECT_LT(panel->grid->GetRowSize(4), 40);
        }
    }
    otherFrame->Destroy();
}

// The memo of measured words and lines behind sizing and drawing rows: kept
// by font, overlong texts left out, and a full half forgets only what was
// not used lately; lines do not push words out. Characters' advances are
// kept by font too.
TEST(GridExtentsTest, WordsAreKeptByFontAndOnlyTheUnusedOnesAreForgotten)
{
    TextSizeCache::Extents memo;
    const uint32_t sans = memo.FontId("96x96@1\nSans 10");
    const uint32_t bold = memo.FontId("96x96@1\nSans Bold 10");
    EXPECT_NE(sans, bold);
    EXPECT_EQ(sans, memo.FontId("96x96@1\nSans 10"));

    auto keep = [&](uint32_t font, const wxString &text, wxCoord x) {
        TextSizeCache::Extent e;
        e.x = x;
        e.y = 17;
        memo.Keep(font, text, e);
    };
    auto width = [&](uint32_t font, const wxString &text) {
        const TextSizeCache::Extent *e = memo.Find(font, text);
        return e == nullptr ? -1 : e->x;
    };
    keep(sans, "word", 30);
    keep(sans, "once", 31);
    keep(sans, wxString::FromUTF8("\xc3\xa9t\xc3\xa9"), 32);
    keep(sans, wxString::FromUTF8("\xc3\xa8t\xc3\xa8"), 33);
    keep(sans, wxString(wxUniChar(0x10348)), 34);
    const wxString line(TextSizeCache::Extents::kLongest + 1, 'x');
    keep(sans, line, 35);
    keep(sans, wxString(TextSizeCache::Extents::kLongestLine + 1, 'x'), 36);
    EXPECT_EQ(width(sans, "word"), 30);
    EXPECT_EQ(width(bold, "word"), -1);
    EXPECT_EQ(width(sans, wxString::FromUTF8("\xc3\xa9t\xc3\xa9")), 32);
    EXPECT_EQ(width(sans, wxString::FromUTF8("\xc3\xa8t\xc3\xa8")), 33);
    EXPECT_EQ(width(sans, wxString(wxUniChar(0x10348))), 34);
    EXPECT_EQ(width(sans, line), 35);
    EXPECT_EQ(width(sans, wxString(TextSizeCache::Extents::kLongestLine + 1, 'x')), -1);
    for (size_t i = 0; i < 2 * TextSizeCache::Extents::kLineGeneration; i++)
        keep(sans, line + wxString::Format("%zu", i), 1);
    EXPECT_EQ(width(sans, line), -1);

    // A full memo's first half: "word" is used again, "once" is not.
    const int half = int(TextSizeCache::Extents::kGeneration);
    for (int i = 0; i < half; i++)
        keep(sans, wxString::Format("f%d", i), i);
    EXPECT_EQ(width(sans, "word"), 30);
    for (int i = 0; i < half; i++)
        keep(sans, wxString::Format("g%d", i), i);
    EXPECT_EQ(width(sans, "word"), 30);
    EXPECT_EQ(width(sans, "once"), -1);
    EXPECT_EQ(width(sans, wxString::Format("g%d", half - 1)), half - 1);
    EXPECT_EQ(width(sans, line + "0"), -1);
    EXPECT_EQ(width(sans, line + wxString::Format("%zu", 2 * TextSizeCache::Extents::kLineGeneration - 1)), 1);

    // Characters' advances, by font: each measured once, those in the
    // first 65,536 codes kept for good, the others until too many are.
    int measured = 0;
    auto advance = [&](uint32_t font, uint32_t code) {
        return memo.Advance(font, code, [&] { return ++measured * 1000 + int32_t(code % 1000); });
    };
    const uint32_t codes[] = {'a', 0xe9, 0x44f, 0xffff, 0x10348};
    for (uint32_t code : codes)
        advance(sans, code);
    EXPECT_EQ(measured, 5);
    for (size_t i = 0; i < 5; i++)
        EXPECT_EQ(advance(sans, codes[i]), int32_t(i + 1) * 1000 + int32_t(codes[i] % 1000));
    EXPECT_EQ(memo.FindAdvance(bold, 'a'), TextSizeCache::Extents::kUnknown);
    EXPECT_EQ(memo.FindAdvance(sans, 'b'), TextSizeCache::Extents::kUnknown);
    EXPECT_EQ(measured, 5);
    for (uint32_t code = 0x20000; code < 0x20000 + TextSizeCache::Extents::kOtherAdvances; code++)
        advance(sans, code);
    EXPECT_EQ(memo.FindAdvance(sans, 0x10348), TextSizeCache::Extents::kUnknown);
    EXPECT_EQ(memo.FindAdvance(sans, 0xffff), 4000 + 0xffff % 1000);
}

// The dictionary's renderer draws what the toolkit's wrapping renderer draws,
// pixel for pixel, with the widths of words taken from what sizing the rows
// measured: wrapped lines, long words cut, blanks, tabs, own line breaks, an
// empty line, other scripts, in three column widths and one just as wide
// as a line.
TEST(WrappingRendererTest, DrawsWhatTheToolkitsWrappingRendererDraws)
{
    const std::vector<wxString> texts = {
        "short",
        "two words that wrap around the narrow column several times over",
        wxString::FromUTF8("Donaudampfschifffahrtsgesellschaftskapit\xc3\xa4n und so weiter"),
        "tabs\tand  double  spaces   and trailing  ",
        "first line\nsecond line that is rather long and wraps\n\nafter an empty line",
        "",
        "   leading blanks before a few words",
        wxString(200, 'x'),
        wxString::FromUTF8("\xce\xb5\xce\xbb\xce\xbb\xce\xb7\xce\xbd\xce\xb9\xce\xba\xce\xac \xd1\x80\xd1\x83\xd1\x81"
                           "\xd1\x81\xd0\xba\xd0\xb8\xd0\xb9 and English side by side in one cell"),
        "WWWW WWWW WWWW WWWW iiii iiii iiii",
        "fits the last column exactly",
    };
    wxFrame *frame = new wxFrame(nullptr, wxID_ANY, "wrapping", wxPoint(0, 0), wxSize(700, 500));
    QuilloGrid *grid = new QuilloGrid(frame, wxID_ANY);
    grid->CreateGrid(int(texts.size()), 4);
    wxCoord exact = 0;
    {
        wxBitmap probe(1, 1, 24);
        wxMemoryDC dc(probe);
        dc.SetFont(grid->GetDefaultCellFont());
        exact = dc.GetTextExtent(texts.back()).x;
    }
    const int widths[] = {60, 100, 200, exact + 2};  // a cell's text gets its width less 2
    for (int col = 0; col < 4; col++) {
        grid->SetColSize(col, widths[col]);
        for (size_t row = 0; row < texts.size(); row++)
            grid->SetCellValue(int(row), col, texts[row]);
    }
    auto *ours = new WrappingRenderer(grid->TextSizes());
    grid->SetDefaultRenderer(ours);
    frame->Show();
    PumpEvents(50);
    grid->AutoSizeRowBand(0, int(texts.size()));

    wxGridCellAutoWrapStringRenderer toolkits;
    for (size_t row = 0; row < texts.size(); row++) {
        for (int col = 0; col < 4; col++) {
            const wxRect rect(0, 0, grid->GetColSize(col), grid->GetRowSize(int(row)));
            wxImage drawn[2];
            for (int which = 0; which < 2; which++) {
                wxBitmap bitmap(rect.width, rect.height, 24);
                {
                    wxMemoryDC dc(bitmap);
                    dc.SetBackground(*wxWHITE_BRUSH);
                    dc.Clear();
                    wxGridCellAttr *attr = grid->GetOrCreateCellAttr(int(row), col);
                    if (which == 0)
                        ours->Draw(*grid, *attr, dc, rect, int(row), col, false);
                    else
                        toolkits.Draw(*grid, *attr, dc, rect, int(row), col, false);
                    attr->DecRef();
                }
                drawn[which] = bitmap.ConvertToImage();
            }
            ASSERT_TRUE(drawn[0].IsOk() && drawn[1].IsOk());
            EXPECT_EQ(0, memcmp(drawn[0].GetData(), drawn[1].GetData(), size_t(rect.width) * rect.height * 3))
                << "row " << row << " width " << rect.width;
        }
    }
    frame->Destroy();
    PumpEvents(20);
}

namespace {
// Measures text the plain way: by the toolkit, or summed (a word longer
// than the renderer measures whole, and its rests) as the sum of its
// characters' advances, each character measured alone once, rounded to
// whole pixels.
class PlainMeasure {
public:
    explicit PlainMeasure(wxDC &dc) : dc_(dc) {}

    wxCoord Width(const wxString &text, bool summed)
    {
        if (!summed)
            return dc_.GetTextExtent(text).x;
        int64_t sum = 0;
        for (wxUniChar c : text)
            sum += Advance(c);
        return Pixels(sum);
    }

    // Where each of the first characters of word reaches: reach[j] for the
    // j+1 first, summed ones up to the first past maxWidth.
    wxArrayInt Reach(const wxString &word, bool summed, wxCoord maxWidth)
    {
        wxArrayInt reach;
        if (!summed) {
            dc_.GetPartialTextExtents(word, reach);
            return reach;
        }
        int64_t sum = 0;
        for (wxUniChar c : word) {
            sum += Advance(c);
            reach.push_back(Pixels(sum));
            if (reach.back() > maxWidth)
                break;
        }
        return reach;
    }

private:
    int32_t Advance(wxUniChar c)
    {
        auto at = advances_.find(c.GetValue());
        if (at == advances_.end())
            at = advances_.emplace(c.GetValue(), TextSizeCache::Advance(dc_, c)).first;
        return at->second;
    }
    static wxCoord Pixels(int64_t sum)
    {
        return wxCoord((sum + kAdvanceUnits / 2) / kAdvanceUnits);
    }

    wxDC &dc_;
    std::map<wxUniChar::value_type, int32_t> advances_;
};

// The lines a line of text wraps to, cut the plain way: the rest of a long
// word measured alone again at every cut.
wxArrayString ReferenceWrap(wxDC &dc, const wxString &line, wxCoord maxWidth)
{
    wxArrayString lines;
    if (dc.GetTextExtent(line).x <= maxWidth)
        return wxArrayString(1, &line);
    PlainMeasure plain(dc);
    wxString current;
    wxCoord used = 0;
    wxStringTokenizer words(line, wxS(" \t"), wxTOKEN_RET_DELIMS);
    while (words.HasMoreTokens()) {
        wxString word = words.GetNextToken();
        const bool summed = word.length() > kLongestShapedWord;
        const wxCoord w = plain.Width(word, summed);
        if (used + w < maxWidth) {
            current += word;
            used += w;
            continue;
        }
        if (w < maxWidth) {
            lines.push_back(current);
            current = word;
            used = w;
            continue;
        }
        if (!current.empty())
            lines.push_back(current);
        for (;;) {
            const wxArrayInt reach = plain.Reach(word, summed, maxWidth);
            size_t n = 0;
            while (n < reach.size() && reach[n] <= maxWidth)
                n++;
            n = std::max<size_t>(n, 1);
            lines.push_back(word.substr(0, n));
            word = word.substr(n);
            used = plain.Width(word, summed);
            if (used <= maxWidth)
                break;
        }
        current = word;
    }
    if (!current.empty())
        lines.push_back(current);
    return lines;
}

// Draws the lines it is given as the toolkit's wrapping renderer draws the
// lines it wraps a cell's text to.
class LinesRenderer : public wxGridCellStringRenderer {
public:
    explicit LinesRenderer(const wxArrayString &lines) : lines_(lines) {}
    void Draw(wxGrid &grid, wxGridCellAttr &attr, wxDC &dc, const wxRect &rectCell, int row, int col,
              bool isSelected) override
    {
        wxGridCellRenderer::Draw(grid, attr, dc, rectCell, row, col, isSelected);
        SetTextColoursAndFont(grid, attr, dc, isSelected);
        wxRect rect = rectCell;
        rect.Inflate(-1);
        grid.DrawTextRectangle(dc, lines_, rect, wxALIGN_LEFT, wxALIGN_TOP);
    }

private:
    wxArrayString lines_;
};
}  // namespace

// A word of 9,999 characters in a narrow column, and words of a few hundred
// in a line with others, with ligatures, kerned pairs and other scripts, in
// proportional and fixed fonts: cut where cutting them the plain way cuts
// them (words longer than the renderer measures whole by the sums of their
// characters' advances, the others by the toolkit's measure), the row as
// high as those lines make it (as the toolkit makes it where no word is that
// long), and the lines drawn.
TEST(WrappingRendererTest, LongWordsAreCutAsThePlainCutCutsThem)
{
    // Letters in no order: without ligatures (every character its own
    // width), then with them.
    auto letters = [](const char *alphabet, size_t n) {
        std::string out;
        uint32_t seed = 14;
        for (size_t i = 0; i < n; i++) {
            seed = seed * 1103515245 + 12345;
            out += alphabet[(seed >> 16) % strlen(alphabet)];
        }
        return wxString::FromAscii(out.c_str());
    };
    const size_t longest = kLongestShapedWord;
    const wxString longWord = letters("abcdeghijkmnopqrstuvwxyzWAVT.-", 9999);
    // Words as long as the renderer measures whole (with the blank after
    // it), and longer.
    const wxString shaped = letters("abcdefghijklmnopqrstuvwxyzffiflWAVT.-", longest - 1) + " and " +
                            letters("ffiflfjAVTo", 450) + " end";
    const std::vector<wxString> texts = {
        longWord,
        letters("abcdefghijklmnopqrstuvwxyzffiflWAVT.-", 700) + " and " + letters("ffiflfjAVTo", 450) + " end",
        wxString::FromUTF8("\xc3\xa4\xc3\xb6\xc3\xbc\xce\xbb\xd1\x8f") + wxString(600, wxUniChar(0x44f)) +
            wxString::FromUTF8("e\xcc\x81") + wxString(300, 'x'),
        shaped,
        letters("abcdefghijklmnopqrstuvwxyzffiflWAVT.-", longest) + " " + wxString(longest + 1, 'W'),
    };
    wxFrame *frame = new wxFrame(nullptr, wxID_ANY, "long words", wxPoint(0, 0), wxSize(400, 300));
    QuilloGrid *grid = new QuilloGrid(frame, wxID_ANY);
    grid->CreateGrid(1, 1);
    frame->Show();
    PumpEvents(20);
    const wxFont fonts[] = {grid->GetDefaultCellFont(), wxFontInfo(13).Family(wxFONTFAMILY_TELETYPE),
                            wxFontInfo(11).Family(wxFONTFAMILY_ROMAN).Bold()};
    WrappingRenderer ours(grid->TextSizes());
    wxGridCellAutoWrapStringRenderer toolkits;
    for (const wxFont &font : fonts) {
        for (const wxString &text : texts) {
            bool summed = false;
            wxStringTokenizer words(text, wxS(" \t"), wxTOKEN_RET_DELIMS);
            while (words.HasMoreTokens())
                summed = words.GetNextToken().length() > longest || summed;
            for (wxCoord width : {3, 40, 97, 160}) {
                SCOPED_TRACE(::testing::Message() << font.GetNativeFontInfoDesc() << ", " << text.length()
                                                  << " characters, width " << width);
                wxClientDC dc(grid->GetGridWindow());
                dc.SetFont(font);
                const wxArrayString want = ReferenceWrap(dc, text, width);
                const wxArrayString got = grid->TextSizes()->WrappedLines(dc, text, width);
                ASSERT_EQ(got.size(), want.size());
                for (size_t i = 0; i < want.size(); i++)
                    ASSERT_EQ(got[i], want[i]) << "line " << i;
                if (text.length() < 2000) {
                    // The lines are drawn inside the grid line and a border
                    // of a pixel: the height is the toolkit's for that width.
                    const wxCoord drawn = std::max(1, width - 3);
                    grid->SetCellValue(0, 0, text);
                    grid->SetCellFont(0, 0, font);
                    wxGridCellAttr *attr = grid->GetOrCreateCellAttr(0, 0);
                    wxClientDC ourDC(grid->GetGridWindow()), toolkitsDC(grid->GetGridWindow());
                    const int toolkitsHeight =
                        summed ? int(ReferenceWrap(dc, text, drawn).size()) * toolkitsDC.GetCharHeight() + 4
                               : toolkits.GetBestHeight(*grid, *attr, toolkitsDC, 0, 0, drawn);
                    EXPECT_EQ(ours.GetBestHeight(*grid, *attr, ourDC, 0, 0, width), toolkitsHeight);
                    attr->DecRef();
                }
            }
        }
    }

    // A tall cell drawn where only a band of it shows, at its top, middle
    // and bottom: the same pixels as the toolkit's renderer draws there, or
    // with a word cut by advances, as drawing the lines cut the plain way.
    for (const wxString &text : {shaped, texts[1]}) {
        grid->SetCellValue(0, 0, text);
        grid->SetCellFont(0, 0, fonts[0]);
        grid->SetDefaultRenderer(new WrappingRenderer(grid->TextSizes()));
        grid->SetColSize(0, 97);
        grid->AutoSizeRowBand(0, 1);
        const wxRect cell(0, 0, 97, grid->GetRowSize(0));
        ASSERT_GT(cell.height, 400);
        wxArrayString want;
        {
            wxClientDC dc(grid->GetGridWindow());
            dc.SetFont(fonts[0]);
            want = ReferenceWrap(dc, text, cell.width - 2);
        }
        LinesRenderer plain(want);
        wxGridCellRenderer &theirs = text == shaped ? static_cast<wxGridCellRenderer &>(toolkits) : plain;
        for (int shownFrom : {0, cell.height / 2 + 5, cell.height - 30}) {
            wxImage drawn[2];
            for (int which = 0; which < 2; which++) {
                wxBitmap bitmap(cell.width, 60, 24);
                {
                    wxMemoryDC dc(bitmap);
                    dc.SetBackground(*wxWHITE_BRUSH);
                    dc.Clear();
                    dc.SetDeviceOrigin(0, -shownFrom);
                    wxGridCellAttr *attr = grid->GetOrCreateCellAttr(0, 0);
                    if (which == 0)
                        ours.Draw(*grid, *attr, dc, cell, 0, 0, false);
                    else
                        theirs.Draw(*grid, *attr, dc, cell, 0, 0, false);
                    attr->DecRef();
                }
                drawn[which] = bitmap.ConvertToImage();
            }
            EXPECT_EQ(0, memcmp(drawn[0].GetData(), drawn[1].GetData(), size_t(cell.width) * 60 * 3))
                << text.length() << " characters shown from " << shownFrom;
        }
    }
    frame->Destroy();
    PumpEvents(20);
}
