// Message boxes answered by the tests instead of a user, and the toolkit's
// log kept out of boxes, for tests of real windows.
#ifndef QUILLO_MODAL_BOXES_H
#define QUILLO_MODAL_BOXES_H

// wxTEST_DIALOG reports through this class, so that a box that was expected
// and did not come fails the test instead of raising a toolkit assertion.
#define wxTEST_DIALOG_HOOK_CLASS TestModalHook

#include <wx/log.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>

#include <functional>
#include <utility>
#include <vector>

class TestModalHook : public wxTestingModalHook {
public:
    TestModalHook(const char *file, int line, const char *func);
    ~TestModalHook() override;
    static int active;  // hooks alive; the guard below stays out of their way

protected:
    void ReportFailure(const wxString &msg) override;
};

// Answers every modal box that no wxTEST_DIALOG expects with OK at once and
// keeps its caption and text. Unless told to keep them for the test to read,
// each such box also fails the test: a stray box never blocks the run.
class AnsweredBoxes : public wxModalDialogHook {
public:
    enum class Boxes { Fail, Keep };
    explicit AnsweredBoxes(Boxes answered = Boxes::Fail) : fail_(answered == Boxes::Fail) { Register(); }

    std::vector<std::pair<wxString, wxString>> boxes;  // caption and text of each box answered
    // The last box answered as "caption: text"; empty before the first.
    wxString Last() const;

protected:
    int Enter(wxDialog *dialog) override;
    void Exit(wxDialog *) override {}

private:
    bool fail_;
};

// Sends the toolkit's log (pictures that fail to load, unknown charsets) to
// standard error: its own message boxes would otherwise wait for a user.
class LogToStderr {
public:
    LogToStderr();
    ~LogToStderr();

private:
    wxLog *previous_;
};

// A message box with this text, caption and icon, answered with OK.
class ExpectMessage : public wxExpectModal<wxMessageDialog> {
public:
    ExpectMessage(std::function<void(const wxString &message)> checkMessage,
                  const wxString &caption, long icon);

protected:
    int OnInvoked(wxMessageDialog *dialog) const override;

private:
    std::function<void(const wxString &)> checkMessage_;
    wxString caption_;
    long icon_;
};
ExpectMessage ExpectSwitchWarning();
ExpectMessage ExpectAbout();

#endif
