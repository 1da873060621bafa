// The start-up sequence in the test process: working directory, frame,
// icon, panel.
#include "QuilloApp.h"
#include "QuilloIcon.h"
#include "QuilloPanel.h"
#include "test_files.h"
#include "gui_test.h"

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/scrolbar.h>
#include <wx/stattext.h>

namespace {
// The user's dictionary folder is QUILLO_HOME, set to a folder that does not
// exist until a test makes it, so no test reads the real user's files.
class StartUpTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("QUILLO_HOME", (userDir / "dicts").c_str(), 1); }
    void TearDown() override
    {
        if (frame)
            frame->Destroy();
        PumpEvents(20);
        std::filesystem::current_path(saved);
        unsetenv("QUILLO_HOME");
    }

    std::filesystem::path saved = std::filesystem::current_path();
    TempDir programDir;
    TempDir userDir;
    wxFrame *frame = nullptr;
};
}

TEST(QuilloIcon, SixSizesInTheirOrder)
{
    // The last two are drawn for screens scaled by two.
    const wxIconBundle icons = QuilloIconBundle();
    ASSERT_EQ(icons.GetIconCount(), 6u);
    const int sizes[] = {48, 16, 32, 24, 64, 96};
    for (size_t i = 0; i < 6; ++i) {
        const wxIcon icon = icons.GetIconByIndex(i);
        EXPECT_TRUE(icon.IsOk());
        EXPECT_EQ(icon.GetWidth(), sizes[i]);
        EXPECT_EQ(icon.GetHeight(), sizes[i]);
    }
}

TEST_F(StartUpTest, FullPathMakesTheProgramsDirectoryTheWorkingDirectory)
{
    WriteFile(programDir / "Quillo.ini", "");
    frame = QuilloCreateMainFrame(programDir.path() + "/Quillo");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(programDir.path()));

    EXPECT_EQ(frame->GetTitle(), "Quillo - v.0.2");
    EXPECT_EQ(frame->GetPosition(), wxPoint(0, 0));
    // Without GEOMETRY (and nothing remembered): the default size.
    EXPECT_EQ(frame->GetSize(), wxSize(480, 420));
    EXPECT_EQ(frame->GetWindowStyleFlag() & wxDEFAULT_FRAME_STYLE, wxDEFAULT_FRAME_STYLE);
    EXPECT_EQ(frame->GetIcons().GetIconCount(), 6u);
    EXPECT_EQ(frame->GetParent(), nullptr);

    // The panel is the frame's only child; with an empty "Quillo.ini" it has
    // no dictionaries.
    ASSERT_EQ(frame->GetChildren().size(), 1u);
    auto *panel = dynamic_cast<QuilloPanel *>(frame->GetChildren()[0]);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->dictionaryCount, 0);
    EXPECT_EQ(panel->currentDictionary, -1);
    EXPECT_FALSE(frame->IsShown());  // OnInit shows it
}

TEST_F(StartUpTest, BareOrUnusableProgramPathKeepsTheWorkingDirectory)
{
    for (const wxString path : {"Quillo", "/no/such/folder/Quillo"}) {
        frame = QuilloCreateMainFrame(path);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(std::filesystem::current_path(), saved) << path;
        frame->Destroy();
        frame = nullptr;
    }
}

TEST_F(StartUpTest, WithoutIniBesideTheProgramTheUsersFolderIsRead)
{
    const std::string dicts = userDir / "dicts";
    WriteFile(dicts + "/Quillo.ini", "[Settings]\nGEOMETRY=40,30,300,200,150\n");
    frame = QuilloCreateMainFrame(programDir.path() + "/Quillo");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(dicts));
    EXPECT_EQ(frame->GetPosition(), wxPoint(40, 30));
}

TEST_F(StartUpTest, WithoutDictionariesTheGridGivesWayToWhereTheyAreRead)
{
    const std::string dicts = userDir / "dicts";
    frame = QuilloCreateMainFrame(programDir.path() + "/Quillo");
    ASSERT_NE(frame, nullptr);
    frame->Show();
    PumpEvents(20);
    auto *panel = dynamic_cast<QuilloPanel *>(frame->GetChildren()[0]);
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->EmptyHint(), nullptr);
    EXPECT_NE(panel->EmptyHint()->GetLabel().Find(dicts), wxNOT_FOUND) << panel->EmptyHint()->GetLabel();
    EXPECT_TRUE(panel->EmptyHint()->IsShown());
    EXPECT_FALSE(panel->grid->IsShown());
    EXPECT_FALSE(panel->Shown().RowBar()->IsShown());
    // Whole and centred where the grid would be, in the first window.
    const wxRect hint = panel->EmptyHint()->GetRect();
    const wxRect grid = panel->grid->GetRect();
    EXPECT_EQ(hint.GetSize(), panel->EmptyHint()->GetBestSize());
    EXPECT_TRUE(grid.Contains(hint)) << "hint " << hint.x << "," << hint.y << " " << hint.width
                                     << "x" << hint.height;
    EXPECT_LE(std::abs((hint.x + hint.width / 2) - (grid.x + grid.width / 2)), 1);
    EXPECT_LE(std::abs((hint.y + hint.height / 2) - (grid.y + grid.height / 2)), 1);
}

TEST_F(StartUpTest, AMissingUserFolderReadsNoIniFromTheWorkingDirectory)
{
    // An ini in the folder the program happens to be started from is not
    // the user's.
    std::filesystem::current_path(userDir.path());
    WriteFile(userDir / "Quillo.ini", "[Settings]\nGEOMETRY=40,30,300,200,150\n");
    frame = QuilloCreateMainFrame(programDir.path() + "/Quillo");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(userDir.path()));
    EXPECT_EQ(frame->GetPosition(), wxPoint(0, 0));
}
