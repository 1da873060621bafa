/*
 * Gives window tests controlled surroundings: modal boxes are answered by code, the toolkit log
 * goes to standard error, and pictures and a dictionary are written as real files. TestModalHook
 * and UnexpectedDialogGuard share the count of live hooks, and the guard steps aside while it is
 * above zero. WritePanelPictures uses relative paths, so a ScratchDir has to be alive first if
 * they are to land in a scratch folder.
 */
#include "app_test_util.h"

#include "ihash.h"
#include "ihmem.h"

#include <gtest/gtest.h>
#include <wx/image.h>

#include <cstdio>
#include <unistd.h>

int TestModalHook::active = 0;

TestModalHook::TestModalHook(const char *file, int line, const char *func)
    : wxTestingModalHook(file, line, func)
{
    active++;
}

TestModalHook::~TestModalHook()
{
    active--;
}

void TestModalHook::ReportFailure(const wxString &msg)
{
    ADD_FAILURE() << msg.utf8_string();
}

int UnexpectedDialogGuard::Enter(wxDialog *dialog)
{
    // wxID_NONE lets the toolkit carry on as if this hook were absent, so the expecting hook can
    // still answer the box.
    if (TestModalHook::active)
        return wxID_NONE;
    wxString what = dialog->GetTitle();
    if (auto *box = dynamic_cast<wxMessageDialog *>(dialog))
        what += ": " + box->GetMessage();
    ADD_FAILURE() << "unexpected box " << what.utf8_string();
    return wxID_OK;
}

LogToStderr::LogToStderr() : previous_(wxLog::SetActiveTarget(new wxLogStderr)) {}

LogToStderr::~LogToStderr()
{
    // SetActiveTarget returns the target it replaces, the wxLogStderr from the constructor, so one
    // call restores the old log and frees ours. This relies on the target not having been changed
    // in between.
    delete wxLog::SetActiveTarget(previous_);
}

ExpectMessage::ExpectMessage(std::function<void(const wxString &)> checkMessage,
                             const wxString &caption, long icon)
    : wxExpectModal<wxMessageDialog>(wxOK), checkMessage_(std::move(checkMessage)),
      caption_(caption), icon_(icon)
{
}

int ExpectMessage::OnInvoked(wxMessageDialog *dialog) const
{
    EXPECT_EQ(dialog->GetCaption().utf8_string(), caption_.utf8_string());
    // The mask drops style bits other than buttons and icon, such as centring, but an extra Cancel
    // button still fails.
    EXPECT_EQ(dialog->GetMessageDialogStyle() & (wxOK | wxCANCEL | wxYES_NO | wxICON_MASK),
              wxOK | icon_);
    checkMessage_(dialog->GetMessage());
    return wxID_OK;
}

ExpectMessage ExpectSwitchWarning()
{
    return ExpectMessage(
        [](const wxString &m) { EXPECT_EQ(m.utf8_string(), "Error occured during language switch"); },
        "Quillo error", wxICON_EXCLAMATION);
}

ExpectMessage ExpectAbout()
{
    return ExpectMessage(
        [](const wxString &m) {
            // The '\0' turns off wxSplit's escape character, so a backslash in the text is kept as
            // it is.
            wxArrayString lines = wxSplit(m, '\n', '\0');
            ASSERT_EQ(lines.size(), 7u) << m.utf8_string();
            EXPECT_EQ(lines[0].utf8_string(), "Quillo - v.0.2");
            EXPECT_EQ(lines[2], "");
            EXPECT_EQ(lines[5], "");
            for (size_t i : {1, 3, 4, 6})
                EXPECT_FALSE(lines[i].empty()) << i;
        },
        "About Quillo...", wxICON_INFORMATION);
}

ScratchDir::ScratchDir()
{
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd))
        oldCwd_ = cwd;
    EXPECT_EQ(chdir(path().c_str()), 0);
}

// The folder itself goes with dir_, once the working directory has left it.
ScratchDir::~ScratchDir()
{
    if (!oldCwd_.empty() && chdir(oldCwd_.c_str()) != 0)
        ADD_FAILURE() << "cannot return to " << oldCwd_;
}

void WritePng(const std::string &path, int w, int h, const wxColour &colour, Rect clear)
{
    wxImage image(w, h);
    image.SetRGB(wxRect(0, 0, w, h), colour.Red(), colour.Green(), colour.Blue());
    image.InitAlpha();
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            // The right and bottom edges are exclusive: Rect{0, 0, 2, 2} clears x and y 0 and 1,
            // and the default of zero size clears nothing.
            bool transparent =
                x >= clear.x && x < clear.x + clear.w && y >= clear.y && y < clear.y + clear.h;
            image.SetAlpha(x, y, transparent ? 0 : 255);
        }
    }
    WriteFile(path, "");  // makes the folders
    ASSERT_TRUE(image.SaveFile(path, wxBITMAP_TYPE_PNG)) << path;
}

void WriteDictionary(const std::string &basePath, const std::string &collationPath,
                     const std::vector<std::string> &lines)
{
    std::string table = " \t10\n";
    for (char c = 'a'; c <= 'z'; c++)
        table += std::string(1, c) + "\t" + std::to_string(11 + (c - 'a')) + "\n";
    WriteFile(collationPath, table);

    ihash_table collation;
    ihash_init(&collation);
    FILE *fp = std::fopen(collationPath.c_str(), "r");
    ASSERT_NE(fp, nullptr);
    ihash_load(&collation, fp);
    std::fclose(fp);

    ihmem_index index;
    ihmem_init(&index);
    std::string text;
    for (size_t i = 0; i < lines.size(); i++) {
        ihash_key key;
        ihash_gethash(&collation, &key, lines[i].c_str(), 0);
        ihmem_insert(&index, ihash_hash2ulong(&key), static_cast<uint32_t>(text.size()),
                     static_cast<uint32_t>(i));
        text += lines[i] + "\n";
    }
    WriteFile(basePath + ".txt", text);
    WriteFile(basePath + ".ind", "");
    fp = std::fopen((basePath + ".ind").c_str(), "wb");
    ASSERT_NE(fp, nullptr);
    ihmem_save(&index, fp);
    std::fclose(fp);
    ihmem_close(&index);
    ihash_close(&collation);
}

void WritePanelPictures()
{
    WritePng("pict/logo.png", 20, 20, wxColour(0, 0, 200), Rect{0, 0, 2, 2});
    WritePng("pict/butt-on.png", 24, 24, wxColour(250, 150, 0), Rect{0, 0, 3, 3});
    WritePng("pict/butt-off.png", 24, 24, wxColour(120, 120, 120), Rect{0, 0, 3, 3});
}
