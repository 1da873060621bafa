// The start-up sequence in the test process: working directory, frame,
// icon, panel.
#include "QuilloApp.h"
#include "QuilloIcon.h"
#include "QuilloPanel.h"
#include "test_files.h"
#include "gui_test.h"

#include <filesystem>

#include <gtest/gtest.h>
#include <wx/frame.h>

namespace {
class StartUpTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (frame)
            frame->Destroy();
        PumpEvents(20);
        std::filesystem::current_path(saved);
    }

    std::filesystem::path saved = std::filesystem::current_path();
    TempDir programDir;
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
    frame = QuilloCreateMainFrame(programDir.path() + "/Quillo");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(programDir.path()));

    EXPECT_EQ(frame->GetTitle(), "Quillo - v.0.2");
    EXPECT_EQ(frame->GetPosition(), wxPoint(0, 0));
    EXPECT_EQ(frame->GetSize(), wxSize(300, 300));
    EXPECT_EQ(frame->GetWindowStyleFlag() & wxDEFAULT_FRAME_STYLE, wxDEFAULT_FRAME_STYLE);
    EXPECT_EQ(frame->GetIcons().GetIconCount(), 6u);
    EXPECT_EQ(frame->GetParent(), nullptr);

    // The panel is the frame's only child; without "Quillo.ini" it has no
    // dictionaries.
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
