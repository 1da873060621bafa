// The command routine on a real panel: the About box, the dictionary switch
// and what a failed switch keeps.
#include "QuilloPanel.h"

#include "BigGridTable.h"
#include "QuilloBitmap.h"
#include "QuilloTextCtrl.h"
#include "modal_boxes.h"
#include "test_files.h"
#include "viewer_folder.h"
#include "gui_test.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/stattext.h>
#include <wx/stopwatch.h>

namespace {

// Makes n sorted lines whose headword is the prefix and two letters counting in base 26: with
// prefix "s", i = 2 gives "sac" TAB "s 2", and with "f", i = 29 gives "fbd". The second letter
// wraps after 26 lines, so the order holds up to 676.
std::vector<std::string> Lines(const std::string &prefix, int n)
{
    std::vector<std::string> lines;
    for (int i = 0; i < n; i++)
        lines.push_back(prefix + std::string(1, char('a' + i / 26)) + std::string(1, char('a' + i % 26)) +
                        "\t" + prefix + " " + std::to_string(i));
    return lines;
}

// A panel configured with three dictionaries of 30, 10 and 5 rows, and a
// fourth whose files are missing.
class CommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WritePanelPictures();
        WriteFolderDictionary("first", "t", Lines("f", 30));
        WriteFolderDictionary("second", "t", Lines("s", 10));
        WriteFolderDictionary("third", "t", Lines("t", 5));
        // "gone" gets a picture and an entry in the settings but no dictionary files, so it counts
        // as a fourth dictionary and fails only when it is switched to.
        for (const char *name : {"first", "second", "third", "gone"})
            WritePng(std::string("data/") + name + ".png", 20, 20, wxColour(0, 128, 0));
        WriteFile("Quillo.ini", "[Dictionaries]\n"
                                "First=first,t,20,0\n"
                                "Second=second,t,20,0\n"
                                "Third=third,t,20,0\n"
                                "Gone=gone,t,20,0\n");
        frame = new wxFrame(nullptr, wxID_ANY, "Quillo - v.0.2", wxPoint(0, 0), wxSize(300, 300));
        panel = new QuilloPanel(frame, wxID_ANY);
        frame->Show();
        panel->LoadConfiguration(false);
        ASSERT_EQ(panel->dictionaryCount, 4);
        ASSERT_EQ(panel->currentDictionary, 0);
        // Counts the panel's timer events on the way; without Skip the panel's own handling of the
        // timer would no longer run.
        panel->Bind(wxEVT_TIMER, [this](wxTimerEvent &event) {
            timerEvents++;
            event.Skip();
        });
        // A timer started while loading must run out before the count is reset, or its event would
        // be charged to the test.
        WaitForTimer();
        timerEvents = 0;
    }
    // The panel outlives the fixture until the next idle time: its timer
    // must not reach the handler above, which points at the fixture.
    void TearDown() override
    {
        panel->timer.Stop();
        frame->Destroy();
    }

    // Returns at once when the timer is idle, and gives up silently after two seconds.
    void WaitForTimer() { PumpUntil([this] { return !panel->timer.IsRunning(); }, 2000); }

    wxString Name() const { return panel->nameLabel->GetLabel(); }
    // One entry per configured dictionary, in button order, true where the button is lit.
    std::vector<bool> States() const
    {
        std::vector<bool> states;
        for (int i = 0; i < panel->dictionaryCount; i++)
            states.push_back(panel->dictionaryButtons[i]->state);
        return states;
    }
    // Hands the button a made-up left press directly, without moving the pointer. ProcessEvent
    // returns only when the handlers are done, including any modal box they open, which is why a
    // call to Press can be wrapped in wxTEST_DIALOG.
    void Press(QuilloBitmap *button)
    {
        wxMouseEvent press(wxEVT_LEFT_DOWN);
        press.SetEventObject(button);
        press.SetId(button->GetId());
        button->GetEventHandler()->ProcessEvent(press);
    }

    ScratchDir scratch;
    LogToStderr log;
    AnsweredBoxes guard;
    wxFrame *frame = nullptr;
    QuilloPanel *panel = nullptr;
    // Timer events the panel has received since the end of SetUp.
    int timerEvents = 0;
};

TEST_F(CommandTest, TheFirstDictionaryIsSelectedAtStart)
{
    EXPECT_EQ(Name(), "First");
    EXPECT_EQ(States(), (std::vector<bool>{true, false, false, false}));
    EXPECT_EQ(panel->grid->GetNumberRows(), 30);
    EXPECT_EQ(panel->grid->GetCellValue(0, 0), "faa");
}

// Dictionary ids start at 101, so 102 selects index 1. ChangeValue sends no text event, so the box
// does not search by itself: top row 2, where "sac" stands, comes from the switch.
TEST_F(CommandTest, SwitchLoadsSearchesAndRestartsTheTimer)
{
    panel->searchBox->ChangeValue("sac");
    panel->HandleCommand(102);
    EXPECT_EQ(panel->currentDictionary, 1);
    EXPECT_EQ(Name(), "Second");
    EXPECT_EQ(States(), (std::vector<bool>{false, true, false, false}));
    EXPECT_EQ(panel->grid->GetNumberRows(), 10);
    EXPECT_EQ(panel->topRow, 2);
    EXPECT_EQ(panel->grid->GetCellValue(2, 1), "s 2");
    EXPECT_TRUE(panel->timer.IsRunning());
    EXPECT_TRUE(panel->timer.IsOneShot());
    EXPECT_EQ(panel->timer.GetInterval(), 100);
}

// 101 is the dictionary already current, 105 is the first id past the four configured, and the
// rest lie further out on either side. 100 is left out because it opens the About box.
TEST_F(CommandTest, OtherIdsChangeNothing)
{
    for (int id : {105, 106, 111, 101, 99, 0, -1}) {
        panel->HandleCommand(id);
        EXPECT_EQ(panel->currentDictionary, 0) << id;
        EXPECT_EQ(Name(), "First") << id;
        EXPECT_EQ(States(), (std::vector<bool>{true, false, false, false})) << id;
        EXPECT_FALSE(panel->timer.IsRunning()) << id;
    }
    // Longer than the 100 ms timer interval, so a timer started by mistake would have fired by
    // now.
    PumpEvents(150);
    EXPECT_EQ(timerEvents, 0);
}

// The About command leaves dictionary and timer alone. The logo button carries the same id, 100,
// so pressing it must lead to the same box.
TEST_F(CommandTest, AboutBoxOnly)
{
    wxTEST_DIALOG(panel->HandleCommand(100), ExpectAbout());
    EXPECT_EQ(panel->currentDictionary, 0);
    EXPECT_FALSE(panel->timer.IsRunning());

    ASSERT_NE(panel->logoButton, nullptr);
    EXPECT_EQ(panel->logoButton->GetId(), 100);
    wxTEST_DIALOG(Press(panel->logoButton), ExpectAbout());
}

// A failed switch still moves the selection: index, name and lit button go to "Gone" and the timer
// starts, while the grid keeps the rows of the last dictionary that loaded. That is 30 rows after
// "First", and 5 once "Third" has been shown in between.
TEST_F(CommandTest, AFailedLoadWarnsAndKeepsTheOldRows)
{
    wxTEST_DIALOG(panel->HandleCommand(104), ExpectSwitchWarning());
    EXPECT_EQ(panel->currentDictionary, 3);
    EXPECT_EQ(Name(), "Gone");
    EXPECT_EQ(States(), (std::vector<bool>{false, false, false, true}));
    EXPECT_EQ(panel->grid->GetNumberRows(), 30);
    EXPECT_EQ(panel->grid->GetCellValue(0, 0), "faa");
    EXPECT_TRUE(panel->timer.IsRunning());

    // Already current: no second try, no box.
    panel->HandleCommand(104);
    // Away and back tries again.
    panel->HandleCommand(103);
    EXPECT_EQ(panel->grid->GetNumberRows(), 5);
    wxTEST_DIALOG(panel->HandleCommand(104), ExpectSwitchWarning());
    EXPECT_EQ(panel->grid->GetNumberRows(), 5);
}

TEST_F(CommandTest, AButtonPressSwitchesAndTheFocusGoesBackToTheSearchBox)
{
    // The focus is moved away first, so that finding it in the search box afterwards proves the
    // press brought it back.
    panel->grid->SetFocus();
    PumpEvents(50);
    Press(panel->dictionaryButtons[2]);
    EXPECT_EQ(panel->currentDictionary, 2);
    PumpEvents(50);
    EXPECT_EQ(wxWindow::FindFocus(), panel->searchBox);

    // Also after a failed switch, once the box is closed.
    panel->grid->SetFocus();
    PumpEvents(50);
    wxTEST_DIALOG(Press(panel->dictionaryButtons[3]), ExpectSwitchWarning());
    PumpEvents(50);
    EXPECT_EQ(wxWindow::FindFocus(), panel->searchBox);
}

// The steps stop at the first dictionary instead of wrapping round: from index 0, left stays at 0,
// two rights reach 2 and one left returns to 1.
TEST_F(CommandTest, AltArrowsInTheSearchBoxSwitchToTheNeighbours)
{
    // The key event goes straight to the box's handlers, so the test does not depend on which
    // window has the keyboard focus.
    auto altKey = [this](int code) {
        wxKeyEvent key(wxEVT_CHAR);
        key.m_keyCode = code;
        key.SetAltDown(true);
        key.SetEventObject(panel->searchBox);
        panel->searchBox->GetEventHandler()->ProcessEvent(key);
    };
    altKey(WXK_LEFT);
    EXPECT_EQ(panel->currentDictionary, 0);
    altKey(WXK_RIGHT);
    EXPECT_EQ(panel->currentDictionary, 1);
    altKey(WXK_RIGHT);
    EXPECT_EQ(panel->currentDictionary, 2);
    altKey(WXK_LEFT);
    EXPECT_EQ(panel->currentDictionary, 1);
    EXPECT_EQ(Name(), "Second");
}

// The second switch comes while the first one's 100 ms are still running and starts them again, so
// the first never produces an event of its own.
TEST_F(CommandTest, TwoSwitchesFiftyMillisecondsApartGiveOneTimerEvent)
{
    panel->HandleCommand(102);
    PumpEvents(50);
    EXPECT_EQ(timerEvents, 0);
    // Started before the switch, so the time measured includes all of the timer's interval; the
    // bound of 95 leaves 5 ms for clock differences.
    wxStopWatch sinceSecond;
    panel->HandleCommand(103);
    ASSERT_TRUE(PumpUntil([this] { return timerEvents > 0; }, 2000));
    EXPECT_GE(sinceSecond.Time(), 95);
    // Waits well past another interval, so that a second, late event would be counted.
    PumpEvents(250);
    EXPECT_EQ(timerEvents, 1);
}

// No settings file is written here, so no dictionary is configured: the current index stays at -1,
// and 101, otherwise the first dictionary's id, has nothing to select.
TEST(CommandWithoutDictionaries, Id101DoesNothing)
{
    ScratchDir scratch;
    LogToStderr log;
    AnsweredBoxes guard;
    WritePanelPictures();
    wxFrame *frame = new wxFrame(nullptr, wxID_ANY, "Quillo - v.0.2");
    QuilloPanel *panel = new QuilloPanel(frame, wxID_ANY);
    panel->HandleCommand(101);
    EXPECT_EQ(panel->currentDictionary, -1);
    EXPECT_EQ(panel->nameLabel->GetLabel(), "Quillo");
    EXPECT_FALSE(panel->timer.IsRunning());
    frame->Destroy();
}

} // namespace
