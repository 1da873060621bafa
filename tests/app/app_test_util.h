// Helpers for the window tests of the picture buttons, the command routine
// and the configuration loader: a scratch folder that is the working
// directory, small pictures and dictionaries written into it, and message
// boxes answered by the tests instead of a user.
#ifndef QUILLO_APP_TEST_UTIL_H
#define QUILLO_APP_TEST_UTIL_H

// wxTEST_DIALOG reports through this class, so that a box that was expected
// and did not come fails the test instead of raising a toolkit assertion.
#define wxTEST_DIALOG_HOOK_CLASS TestModalHook

#include <wx/colour.h>
#include <wx/log.h>
#include <wx/modalhook.h>
#include <wx/testing.h>

#include "test_files.h"

#include <functional>
#include <string>
#include <vector>

class TestModalHook : public wxTestingModalHook {
public:
    TestModalHook(const char *file, int line, const char *func);
    ~TestModalHook() override;
    static int active;  // hooks alive; the guard below stays out of their way

protected:
    void ReportFailure(const wxString &msg) override;
};

// Answers any modal box that no wxTEST_DIALOG expects with OK and fails the
// test, so that a stray box never blocks the run.
class UnexpectedDialogGuard : public wxModalDialogHook {
public:
    UnexpectedDialogGuard() { Register(); }

protected:
    int Enter(wxDialog *dialog) override;
    void Exit(wxDialog *) override {}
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

// A fresh folder, made the working directory for the scratch's lifetime.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    const std::string &path() const { return dir_.path(); }

private:
    TempDir dir_;
    std::string oldCwd_;
};

// A PNG of w x h pixels in colour; the pixels of the rectangle (cx, cy, cw,
// ch) are fully transparent.
struct Rect {
    int x, y, w, h;
};
void WritePng(const std::string &path, int w, int h, const wxColour &colour,
              Rect clear = Rect{0, 0, 0, 0});

// Writes basePath + ".txt" and ".ind" and the collation table
// collationPath for the headwords and translations in lines ("word\ttext"),
// which must already be in order. The collation table holds a to z and the
// space.
void WriteDictionary(const std::string &basePath, const std::string &collationPath,
                     const std::vector<std::string> &lines);

// The three pictures the panel loads: a 20 x 20 logo and 24 x 24 button
// backgrounds.
void WritePanelPictures();

#endif
