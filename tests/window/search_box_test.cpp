// The search box driven by real key events through the display.
#include "WindowFixture.h"

#include "NoMatchCue.h"
#include "WholeEntries.h"

#include <wx/uiaction.h>

namespace {
class SearchBoxTest : public PanelWindowTest {
protected:
    void SetUp() override
    {
        PanelWindowTest::SetUp();
        OpenTwoLetterDictionary();
        FocusSearchBox();
    }

    // Sends one key and runs the event loop until the top row is expected.
    bool Key(int keycode, int32_t expectedTopRow)
    {
        sim.Char(keycode);
        return PumpUntil([&] { return panel->topRow == expectedTopRow; });
    }

    void StartAt(int32_t row)
    {
        panel->topRow = row;
        panel->Shown().ScrollRowToTop(row);
    }

    wxUIActionSimulator sim;
};
}

TEST_F(SearchBoxTest, EveryTypedCharacterSearchesItsPrefix)
{
    // "c" finds "ca" (row 20), "cd" itself (23), "cdz" the next word "ce" (24).
    const struct {
        char key;
        const char *text;
        int32_t row;
    } steps[] = {{'c', "c", 20}, {'d', "cd", 23}, {'z', "cdz", 24}};
    for (const auto &s : steps) {
        sim.Char(s.key);
        ASSERT_TRUE(PumpUntil([&] { return panel->searchBox->GetValue() == s.text && panel->topRow == s.row; }))
            << s.text << ": text \"" << panel->searchBox->GetValue() << "\", top row " << panel->topRow;
        EXPECT_EQ(panel->searchBox->lastText, s.text);
        EXPECT_TRUE(RowAtTop(s.row));
    }
}

TEST_F(SearchBoxTest, ArrowAndPageKeysMoveTheTopRowAndDropMovesPastTheEnds)
{
    const struct {
        int32_t from;
        int key;
        int32_t to;
    } cases[] = {
        {5, WXK_UP, 4},   {5, WXK_PAGEUP, 5},    {5, WXK_PAGEDOWN, 15}, {5, WXK_DOWN, 6},
        {95, WXK_PAGEDOWN, 95}, {95, WXK_DOWN, 96}, {0, WXK_UP, 0},     {99, WXK_DOWN, 99},
        {10, WXK_PAGEUP, 0},
        // The keypad's keys (Num Lock off) do the same.
        {5, WXK_NUMPAD_UP, 4}, {5, WXK_NUMPAD_DOWN, 6}, {15, WXK_NUMPAD_PAGEUP, 5}, {5, WXK_NUMPAD_PAGEDOWN, 15},
    };
    for (const auto &c : cases) {
        StartAt(c.from);
        sim.Char(c.key);
        if (c.to == c.from)
            PumpEvents(150);
        else
            PumpUntil([&] { return panel->topRow == c.to; });
        EXPECT_EQ(panel->topRow, c.to) << "from " << c.from << " key " << c.key;
        EXPECT_TRUE(RowAtTop(panel->topRow)) << "from " << c.from << " key " << c.key;
    }
}

TEST_F(SearchBoxTest, ArrowAndPageKeysLeaveTheCaretAndTextAlone)
{
    sim.Text("cdz");
    ASSERT_TRUE(PumpUntil([&] { return panel->topRow == 24; }));
    // Left and Right without Alt move the caret and search nothing.
    ASSERT_TRUE(Key(WXK_DOWN, 25));
    sim.Char(WXK_LEFT);
    sim.Char(WXK_LEFT);
    ASSERT_TRUE(PumpUntil([&] { return panel->searchBox->GetInsertionPoint() == 1; }));
    EXPECT_EQ(panel->topRow, 25);

    ASSERT_TRUE(Key(WXK_DOWN, 26));
    ASSERT_TRUE(Key(WXK_PAGEDOWN, 36));
    ASSERT_TRUE(Key(WXK_PAGEUP, 26));
    ASSERT_TRUE(Key(WXK_UP, 25));
    EXPECT_EQ(panel->searchBox->GetInsertionPoint(), 1);
    EXPECT_EQ(panel->searchBox->GetValue(), "cdz");
}

TEST_F(SearchBoxTest, EnterSearchesAgainForTheSameText)
{
    sim.Text("fg");
    ASSERT_TRUE(PumpUntil([&] { return panel->topRow == 56; }));
    ASSERT_TRUE(Key(WXK_DOWN, 57));
    ASSERT_TRUE(Key(WXK_DOWN, 58));
    ASSERT_TRUE(Key(WXK_RETURN, 56));
    EXPECT_TRUE(RowAtTop(56));
    EXPECT_EQ(panel->searchBox->GetValue(), "fg");
}

TEST_F(SearchBoxTest, DeleteAtTheEndClearsElsewhereDeletesOneCharacter)
{
    sim.Text("hcz");
    ASSERT_TRUE(PumpUntil([&] { return panel->topRow == 73; }));

    // Caret before "z": Delete removes it and the search runs for "hc".
    sim.Char(WXK_LEFT);
    ASSERT_TRUE(PumpUntil([&] { return panel->searchBox->GetInsertionPoint() == 2; }));
    ASSERT_TRUE(Key(WXK_DOWN, 74));
    ASSERT_TRUE(Key(WXK_DELETE, 72));
    EXPECT_EQ(panel->searchBox->GetValue(), "hc");

    // Caret at the end: the box empties and the empty word finds row 0.
    sim.Char(WXK_END);
    ASSERT_TRUE(PumpUntil([&] { return panel->searchBox->GetInsertionPoint() == 2; }));
    ASSERT_TRUE(Key(WXK_DELETE, 0));
    EXPECT_EQ(panel->searchBox->GetValue(), "");
    EXPECT_EQ(panel->searchBox->lastText, "");
    EXPECT_TRUE(RowAtTop(0));
}

// Each key that changes the text, and Enter, searches exactly once, Delete
// at the end included: emptying the box must not search a second time
// through the text event it raises.
TEST_F(SearchBoxTest, OneKeyOneSearch)
{
    sim.Text("hc");
    ASSERT_TRUE(PumpUntil([&] { return panel->topRow == 72; }));
    const struct {
        int key;
        const char *text;
        int32_t row;
    } steps[] = {{'z', "hcz", 73}, {WXK_BACK, "hc", 72}, {WXK_RETURN, "hc", 72},
                 {WXK_LEFT, "hc", 72}, {WXK_DELETE, "h", 70}, {WXK_DELETE, "", 0}};
    for (const auto &s : steps) {
        const uint64_t before = searches;
        const long caret = panel->searchBox->GetInsertionPoint();
        sim.Char(s.key);
        const bool edits = s.key != WXK_LEFT;
        if (edits)
            ASSERT_TRUE(PumpUntil([&] { return searches > before; })) << "key " << s.key;
        else
            ASSERT_TRUE(PumpUntil([&] { return panel->searchBox->GetInsertionPoint() != caret; }))
                << "key " << s.key;
        PumpEvents(150);
        EXPECT_EQ(searches - before, edits ? 1u : 0u) << "key " << s.key;
        EXPECT_EQ(panel->searchBox->GetValue(), s.text) << "key " << s.key;
        EXPECT_EQ(panel->topRow, s.row) << "key " << s.key;
    }
}

TEST_F(SearchBoxTest, AltArrowsSwitchToTheNeighbouringDictionaryAndLeaveTheCaret)
{
    const DictionaryDescriptor d = TwoLetterDictionary(dir, 20, false);
    for (int i = 0; i < 3; ++i) {
        panel->dictionaries[i] = d;
        panel->dictionaries[i].name = "Dictionary " + std::to_string(i);
    }
    panel->dictionaryCount = 3;
    panel->currentDictionary = 0;
    sim.Text("bb");
    ASSERT_TRUE(PumpUntil([&] { return panel->topRow == 11; }));
    sim.Char(WXK_LEFT);
    ASSERT_TRUE(PumpUntil([&] { return panel->searchBox->GetInsertionPoint() == 1; }));

    const struct {
        int key;
        int32_t dictionary;
    } steps[] = {{WXK_RIGHT, 1}, {WXK_RIGHT, 2}, {WXK_RIGHT, 2}, {WXK_LEFT, 1}, {WXK_LEFT, 0}, {WXK_LEFT, 0}};
    for (const auto &s : steps) {
        sim.Char(s.key, wxMOD_ALT);
        PumpUntil([&] { return panel->currentDictionary == s.dictionary; }, 500);
        EXPECT_EQ(panel->currentDictionary, s.dictionary);
        EXPECT_EQ(panel->searchBox->GetInsertionPoint(), 1);
    }
    EXPECT_EQ(panel->searchBox->GetValue(), "bb");
    EXPECT_EQ(panel->topRow, 11);

    // The switches left nothing selected: a typed letter goes in at the caret.
    sim.Char('c');
    ASSERT_TRUE(PumpUntil([&] { return panel->topRow == 13; }));  // "bcb" comes before "bd"
    EXPECT_EQ(panel->searchBox->GetValue(), "bcb");
}

TEST_F(SearchBoxTest, APastedWordIsLookedUpWithoutTheSpacesPunctuationAndLineBreaksAroundIt)
{
    // "cd" is row 23.
    const char *pasted[] = {" cd", "cd,", "cd\n", "\t\"cd.\"\r\n"};
    for (const char *text : pasted) {
        panel->searchBox->ChangeValue(wxString());
        panel->SearchWord(true);
        ASSERT_TRUE(CopyToClipboards(text));
        sim.Char('v', wxMOD_CONTROL);
        ASSERT_TRUE(PumpUntil([&] { return !panel->searchBox->IsEmpty() && panel->topRow == 23; }))
            << text << ": top row " << panel->topRow;
        EXPECT_FALSE(panel->Cue().Shown()) << text;
        // The box keeps one line: a line break shows as a space.
        EXPECT_EQ(panel->searchBox->GetValue().find_first_of("\r\n"), wxString::npos) << text;
    }
    EXPECT_EQ(panel->searchBox->GetValue(), "\t\"cd.\" ");
}
