/*
 * Answers modal boxes in code so that a window test does not wait for a click. While a
 * TestModalHook lives, AnsweredBoxes steps aside and the expected box reaches an ExpectMessage,
 * which checks it; otherwise AnsweredBoxes records the box and, by default, fails the test. The
 * shared counter active is what decides between the two.
 */
#include "modal_boxes.h"

#include <gtest/gtest.h>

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

int AnsweredBoxes::Enter(wxDialog *dialog)
{
    // wxID_NONE tells the toolkit to carry on as if this hook were absent; any other value ends
    // the dialog unshown with that result.
    if (TestModalHook::active)
        return wxID_NONE;
    // Dialogs other than message boxes have no message, so their title is kept with an empty text.
    auto *box = dynamic_cast<wxMessageDialog *>(dialog);
    boxes.emplace_back(box ? box->GetCaption() : dialog->GetTitle(), box ? box->GetMessage() : wxString());
    if (fail_)
        ADD_FAILURE() << "unexpected box " << Last().utf8_string();
    return wxID_OK;
}

wxString AnsweredBoxes::Last() const
{
    return boxes.empty() ? wxString() : boxes.back().first + ": " + boxes.back().second;
}

LogToStderr::LogToStderr() : previous_(wxLog::SetActiveTarget(new wxLogStderr)) {}

LogToStderr::~LogToStderr()
{
    // SetActiveTarget returns the target it replaces, here the wxLogStderr made in the
    // constructor, so one call restores the old target and frees ours.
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
            // The '\0' turns off wxSplit's escape character, so a backslash stays ordinary text.
            wxArrayString lines = wxSplit(m, '\n', '\0');
            // Leaves the lambda on a wrong count, before the indexes up to 6 are used.
            ASSERT_EQ(lines.size(), 7u) << m.utf8_string();
            EXPECT_EQ(lines[0].utf8_string(), "Quillo - v.0.2");
            EXPECT_EQ(lines[2], "");
            EXPECT_EQ(lines[5], "");
            for (size_t i : {1, 3, 4, 6})
                EXPECT_FALSE(lines[i].empty()) << i;
        },
        "About Quillo...", wxICON_INFORMATION);
}
