// Whole entries, copying, the keyboard kept in the search box and the
// no-match tint, driven by real key and mouse events through the display.
#include "WindowFixture.h"

#include "AccessibleName.h"
#include "EntryPopup.h"
#include "NoMatchCue.h"
#include "WholeEntries.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

namespace {

// It holds no tab, so it is one field of its line: the same string must come back as the pop-up's
// body and, after "car" and a tab, as the copied row.
const std::string kLongTranslation =
    "a translation long enough to be cut in its cell and to wrap in the pop-up, "
    "which is no wider than a part of the screen, so the words go on over several lines "
    "until the whole of it has been shown to the reader, down to its very last word";

// Does nothing and does not call Skip(), so wxWidgets takes the event as handled. Handlers bound
// last are asked first, so while this one is bound the panel's earlier ones do not learn that a
// child took the focus.
void KeepFocus(wxChildFocusEvent &) {}

class InputTest : public PanelWindowTest {
protected:
    void SetUp() override
    {
        PanelWindowTest::SetUp();
        // Rows: 0 apple, 1 bank, 2 car, 3 cellar, 4 dog.
        ASSERT_TRUE(panel->table->OpenDictionary(MakeDictionary(
            dir, "e", LetterTable(1, 0) + " \t40\n&\t41\n",
            {"apple\tjablko & hru\xB9ka\tnoun\tfruit", "bank\tbanka", "car\t" + kLongTranslation,
             "cellar\tsklep", "dog\tpes"},
            "ISO-8859-2")));
        // Column 0 is set first, because the layout that the size event starts gives column 1 the
        // width column 0 leaves.
        panel->grid->SetColSize(0, 100);
        panel->SendSizeEvent();
        PumpEvents(20);
        FocusSearchBox();
    }

    void TearDown() override
    {
        // Away from where the next test's windows will stand: a pointer
        // resting on their grid would open its pop-up.
        sim.MouseMove(wxDisplay(panel).GetGeometry().GetBottomRight() - wxPoint(2, 2));
        PumpEvents(20);
        PanelWindowTest::TearDown();
    }

    // Types with real key presses, then waits for the box's text and for the top row, as the text
    // alone does not show that the search has moved the rows. EndsWith lets the text follow a word
    // already in the box.
    void Type(const char *text, int32_t row)
    {
        sim.Text(text);
        ASSERT_TRUE(PumpUntil([&] { return panel->searchBox->GetValue().EndsWith(text) && panel->topRow == row; }))
            << text;
    }

    // Searches the panel's direct children and passes over hidden pop-ups, so nullptr means that
    // none is shown, not that none exists.
    EntryPopup *ShownPopup() const
    {
        for (wxWindow *w : panel->GetChildren())
            if (auto *p = dynamic_cast<EntryPopup *>(w); p && p->IsShown())
                return p;
        return nullptr;
    }

    // Gives an empty string when the clipboard cannot be opened or holds no text, so a test can
    // call it again and again under PumpUntil until the copy has arrived.
    static wxString ReadClipboard(bool primary)
    {
        wxString text;
        wxTheClipboard->UsePrimarySelection(primary);
        if (wxTheClipboard->Open()) {
            wxTextDataObject data;
            if (wxTheClipboard->GetData(data))
                text = data.GetText();
            wxTheClipboard->Close();
        }
        // The choice stays set on the one clipboard object the whole program shares, so it is put
        // back, or later reads and copies would go to the primary selection.
        wxTheClipboard->UsePrimarySelection(false);
        return text;
    }

    // CellToRect answers in the grid's unscrolled coordinates, so the centre is first moved by the
    // scroll position and then taken to the screen. With the grid scrolled down by 40 pixels, a
    // centre at y = 50 stands at y = 10 in the grid's window.
    wxPoint CellOnScreen(int row, int col) const
    {
        const wxRect r = panel->grid->CellToRect(row, col);
        const wxPoint centre = panel->grid->CalcScrolledPosition(r.GetPosition() + wxPoint(r.width / 2, r.height / 2));
        return panel->grid->GetGridWindow()->ClientToScreen(centre);
    }

    wxUIActionSimulator sim;
};

TEST_F(InputTest, F2AndCtrlEnterShowTheWholeEntryWrappedOnTheScreen)
{
    Type("car", 2);
    ASSERT_EQ(ShownPopup(), nullptr);
    sim.Char(WXK_F2);
    ASSERT_TRUE(PumpUntil([&] { return ShownPopup() != nullptr; }));
    EntryPopup *popup = ShownPopup();
    // The pop-up found among the panel's children must be the very one that Entries() reports as
    // open.
    EXPECT_EQ(popup, panel->Entries().OpenEntry());
    EXPECT_EQ(popup->Headword(), "car");
    EXPECT_EQ(popup->Body(), kLongTranslation);
    EXPECT_GT(popup->text->Lines().size(), 2u) << "not wrapped";
    const wxRect area = wxDisplay(panel).GetClientArea();
    EXPECT_TRUE(area.Contains(popup->GetScreenRect())) << popup->GetScreenRect().GetWidth();
    EXPECT_LE(popup->text->GetClientSize().x, EntryWrapWidth(area));

    // Esc closes it and leaves the word alone.
    sim.Char(WXK_ESCAPE);
    ASSERT_TRUE(PumpUntil([&] { return ShownPopup() == nullptr; }));
    EXPECT_EQ(panel->Entries().OpenEntry(), nullptr);
    EXPECT_EQ(panel->searchBox->GetValue(), "car");

    // Every field of the line, decoded, the ampersand shown as it is.
    sim.Char(WXK_UP);
    // Two rows up from row 2 is row 0, the entry with several fields.
    sim.Char(WXK_UP);
    ASSERT_TRUE(PumpUntil([&] { return panel->topRow == 0; }));
    sim.Char(WXK_RETURN, wxMOD_CONTROL);
    ASSERT_TRUE(PumpUntil([&] { return ShownPopup() != nullptr; }));
    EXPECT_EQ(ShownPopup()->Headword(), "apple");
    // The line's first tab ends the headword and the later ones become line breaks. Byte B9 is
    // U+0161 in ISO-8859-2, the encoding the dictionary was opened with.
    EXPECT_EQ(ShownPopup()->Body(), wxString(L"jablko & hru\u0161ka\nnoun\nfruit"));

    // Typing closes it, and the character still reaches the box.
    sim.Char('s');
    ASSERT_TRUE(PumpUntil([&] { return ShownPopup() == nullptr && panel->searchBox->GetValue() == "cars"; }));
    // No headword begins with "cars", yet the search still moves: the word sorts after "car" and
    // before "cellar", so row 3 comes to the top.
    EXPECT_EQ(panel->topRow, 3);
}

TEST_F(InputTest, AStillMouseOverARowShowsThatRowsEntry)
{
    sim.MouseMove(CellOnScreen(1, 1));
    PumpEvents(50);
    // Three pixels further the pointer is still over row 1, so the entry to expect stays that of
    // "bank".
    sim.MouseMove(CellOnScreen(1, 1) + wxPoint(3, 0));
    ASSERT_TRUE(PumpUntil([&] { return ShownPopup() != nullptr; }));
    EXPECT_EQ(ShownPopup()->Headword(), "bank");
    EXPECT_EQ(ShownPopup()->Body(), "banka");
    // Beside the pointer, not under it.
    EXPECT_FALSE(ShownPopup()->GetScreenRect().Contains(wxGetMousePosition()));

    // Another row shows its own entry.
    sim.MouseMove(CellOnScreen(4, 0));
    // The old pop-up may be gone before the new one is shown, so the condition tests for null
    // before it reads the headword.
    ASSERT_TRUE(PumpUntil([&] { return ShownPopup() && ShownPopup()->Headword() == "dog"; }));

    // Leaving the grid closes it.
    sim.MouseMove(panel->ClientToScreen(wxPoint(200, 290)));
    EXPECT_TRUE(PumpUntil([&] { return ShownPopup() == nullptr; }));
}

TEST_F(InputTest, CtrlCCopiesTheTopRowOrTheSelection)
{
    Type("ban", 1);
    sim.Char('c', wxMOD_CONTROL);
    ASSERT_TRUE(PumpUntil([&] { return ReadClipboard(false) == "bank\tbanka"; })) << ReadClipboard(false);
    // One key press fills both the clipboard and the primary selection.
    EXPECT_EQ(ReadClipboard(true), "bank\tbanka");
    EXPECT_EQ(panel->searchBox->GetValue(), "ban");

    sim.Char('c', wxMOD_CONTROL | wxMOD_SHIFT);
    ASSERT_TRUE(PumpUntil([&] { return ReadClipboard(false) == "bank"; })) << ReadClipboard(false);
    EXPECT_EQ(ReadClipboard(true), "bank");

    // The whole translation, not the cell's.
    sim.Char(WXK_DOWN);
    ASSERT_TRUE(PumpUntil([&] { return panel->topRow == 2; }));
    sim.Char('c', wxMOD_CONTROL);
    ASSERT_TRUE(PumpUntil([&] { return ReadClipboard(false) == "car\t" + kLongTranslation; }))
        << ReadClipboard(false);

    // With a selection the box copies it as usual.
    panel->searchBox->SetSelection(0, 2);
    // The box still holds "ban" after the Down key, so the selection from 0 to 2 is "ba". With it
    // set, Ctrl+C must no longer copy the top row.
    PumpEvents(20);
    sim.Char('c', wxMOD_CONTROL);
    EXPECT_TRUE(PumpUntil([&] { return ReadClipboard(false) == "ba"; })) << ReadClipboard(false);
}

TEST_F(InputTest, AClickIntoTheGridLeavesTheKeyboardWithTheBox)
{
    Type("b", 1);
    sim.MouseMove(CellOnScreen(3, 1));
    PumpEvents(20);
    sim.MouseClick();
    // The focus was in the box before the click, so waiting for it to be there would end at once.
    // Pumping for a fixed time gives the click the chance to move it.
    PumpEvents(200);
    EXPECT_EQ(wxWindow::FindFocus(), panel->searchBox);

    const uint64_t searchesBefore = searches;
    sim.Char('a');
    // The letter has to follow the "b". Had the box's text been selected when the focus came back,
    // "a" would have replaced it.
    ASSERT_TRUE(PumpUntil([&] { return panel->searchBox->GetValue() == "ba"; }));
    EXPECT_EQ(panel->topRow, 1);
    // Exactly one more search: the click starts none, and the letter starts one.
    EXPECT_EQ(searches, searchesBefore + 1);
}

TEST_F(InputTest, ACharacterTypedWhileTheGridHasTheFocusLandsInTheBox)
{
    Type("c", 2);
    const uint64_t searchesBefore = searches;
    // Held there for the test: the box would take the focus back before
    // the key arrived.
    panel->Bind(wxEVT_CHILD_FOCUS, KeepFocus);
    panel->grid->GetGridWindow()->SetFocus();
    PumpEvents(50);
    // GTK gives the focus to the grid as a whole.
    const wxWindow *focus = wxWindow::FindFocus();
    ASSERT_TRUE(focus == panel->grid || focus == panel->grid->GetGridWindow());
    sim.Char('e');
    ASSERT_TRUE(PumpUntil([&] { return panel->searchBox->GetValue() == "ce" && panel->topRow == 3; }))
        << panel->searchBox->GetValue();
    PumpEvents(50);
    // KeepFocus is still bound, so the focus comes back through the typed character and not
    // through the panel's answer to the focus change.
    EXPECT_EQ(wxWindow::FindFocus(), panel->searchBox);
    EXPECT_EQ(searches, searchesBefore + 1);
    panel->Unbind(wxEVT_CHILD_FOCUS, KeepFocus);
}

TEST_F(InputTest, TheBoxIsTintedWhileNoHeadwordBeginsWithTheWord)
{
    const wxColour tint = NoMatchCue::kTint;
    // The steps build on each other, each text being what the box holds after its key. "ce" begins
    // "cellar", so there is no tint; "cex" begins nothing and is tinted until Backspace makes it
    // "ce" again. An empty box counts as a match.
    const struct {
        int key;
        const char *text;
        bool none;
    } steps[] = {
        {'c', "c", false}, {'e', "ce", false}, {'x', "cex", true},  {'y', "cexy", true},
        {WXK_BACK, "cex", true}, {WXK_BACK, "ce", false}, {WXK_BACK, "c", false}, {'z', "cz", true},
        {WXK_BACK, "c", false}, {WXK_BACK, "", false}, {'Z', "Z", true},  // no unit for capitals
        {WXK_BACK, "", false},
    };
    for (const auto &s : steps) {
        // The simulator presses keys, so a capital needs Shift held down with it.
        sim.Char(s.key, s.key == 'Z' ? wxMOD_SHIFT : wxMOD_NONE);
        ASSERT_TRUE(PumpUntil([&] {
            return panel->searchBox->GetValue() == s.text && panel->searchBox->lastText == s.text;
        })) << s.text;
        PumpEvents(10);
        EXPECT_EQ(panel->Cue().Shown(), s.none) << s.text;
        // Comparing with s.none checks both directions: the tint must appear on a miss and be gone
        // again on a match.
        EXPECT_EQ(panel->searchBox->GetBackgroundColour() == tint, s.none) << s.text;
        const wxString said = AccessibleDescription(panel->searchBox);
        if (s.none)
            EXPECT_EQ(said, wxString::Format("No headword begins with \"%s\"", s.text));
        else
            EXPECT_EQ(said, "") << s.text;
    }
}

// Rows far longer than a screen: a translation of 200,000 bytes of words, a
// line of 100,000 letters without a space or a tab, and a translation of
// 321 Japanese characters without a space.
class LongEntryTest : public InputTest {
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        const char *vocabulary[] = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta"};
        // 7 and 8 share no factor, so i * 7 % 8 goes through all eight words before it repeats:
        // alpha, theta, eta, zeta and so on. The loop ends on a whole word, at or a little past
        // 200,000 bytes.
        for (size_t i = 0; words.size() < 200000; i++)
            words += std::string(i ? " " : "") + vocabulary[i * 7 % 8];
        std::string japanese;
        for (int i = 0; i < 107; i++)
            japanese += "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E";  // three characters
        ASSERT_TRUE(panel->table->OpenDictionary(MakeDictionary(
            dir, "long", LetterTable(1, 40), {"japan\t" + japanese, "many\t" + words, std::string(100000, 'x')},
            "UTF-8")));
        PumpEvents(20);
    }

    // Kept for the copying test, which compares the clipboard with it.
    std::string words;
};

TEST_F(LongEntryTest, ThePopUpOfAnyEntryFitsTheScreenWrappedInsideWordsAndScrolls)
{
    const wxRect area = wxDisplay(panel).GetClientArea();
    const struct {
        int32_t row;
        bool scrolls;
    } cases[] = {{0, false}, {1, true}, {2, true}};
    for (const auto &c : cases) {
        panel->Shown().ShowRowAtTop(c.row);
        ASSERT_TRUE(panel->Entries().ShowTopEntry());
        EntryPopup *popup = panel->Entries().OpenEntry();
        ASSERT_TRUE(PumpUntil([&] { return popup->IsShownOnScreen(); }));
        EXPECT_TRUE(area.Contains(popup->GetScreenRect())) << "row " << c.row << ": " << popup->GetScreenRect().GetWidth()
                                                          << "x" << popup->GetScreenRect().GetHeight();
        // Only a screenful or so is laid out, and the cut shows.
        EXPECT_LE(popup->Headword().length() + popup->Body().length(), EntryPopup::kMostShown + 2);
        EntryText *text = popup->text;
        const int width = EntryWrapWidth(area);
        EXPECT_EQ(text->GetVirtualSize().y > text->GetClientSize().y, c.scrolls) << "row " << c.row;
        wxClientDC dc(text);
        for (const EntryText::Line &line : text->Lines()) {
            // Bold text has other widths, so each line is measured in the font it is drawn with.
            dc.SetFont(line.bold ? text->GetFont().Bold() : text->GetFont());
            // A single character cannot be cut further, so it may be wider than the limit.
            if (line.text.length() > 1) {
                ASSERT_LE(dc.GetTextExtent(line.text).x, width + 2) << "row " << c.row << ": " << line.text;
            }
        }
        panel->Entries().CloseEntry();
        PumpEvents(20);
    }
    // Row 2 is still at the top after the loop. Its line has no tab, so all of it is headword and
    // the cut falls there.
    ASSERT_TRUE(panel->Entries().ShowTopEntry());
    EXPECT_TRUE(panel->Entries().OpenEntry()->Headword().EndsWith(wxString::FromUTF8("x \xE2\x80\xA6")));
}

TEST_F(LongEntryTest, CtrlCCopiesALongRowWholeOrTellsWhereItStopped)
{
    panel->Shown().ShowRowAtTop(1);
    ASSERT_TRUE(panel->Entries().CopyTopRow(false));
    const wxString whole = ReadClipboard(false);
    EXPECT_EQ(whole.utf8_string(), "many\t" + words);

    panel->Entries().copiedMost = 1000;
    ASSERT_TRUE(panel->Entries().CopyTopRow(false));
    // The limit counts the whole row: "many" and its tab take 5 of the 1000 bytes, and 995 are
    // left for the words. The text is plain ASCII, so no character is split.
    std::string start = ("many\t" + words).substr(0, 1000);
    // A cut just after a word leaves a blank at the end, which the copy is expected to drop.
    start.erase(start.find_last_not_of(' ') + 1);
    EXPECT_EQ(ReadClipboard(false).utf8_string(), start);
    EXPECT_EQ(panel->nameLabel->GetLabel(), "Copied only the beginning of a long entry");
    // The next search shows the name again.
    panel->SearchWord(true);
    EXPECT_EQ(panel->nameLabel->GetLabel(), "Quillo");
}

}  // namespace
