// Watches the primary selection and the clipboard of the display for text
// selected or copied in other programs. GTK tells of each new owner (the X
// server's XFixes notifications), so nothing runs while neither changes.
// After a change the watcher waits for the selection to stay unchanged for
// a pause (a browser extends it in steps as the mouse moves), and for the
// mouse button to be up, then reads the changed one's text and hands it on. A selection or copy made in this
// program itself is not handed on.
#ifndef QUILLO_SELECTION_WATCHER_H
#define QUILLO_SELECTION_WATCHER_H

#include <wx/event.h>
#include <wx/timer.h>

#include <functional>
#include <memory>
#include <string>

class SelectionWatcher : public wxEvtHandler {
public:
    using TextHandler = std::function<void(const std::string &utf8)>;

    explicit SelectionWatcher(TextHandler onText);
    ~SelectionWatcher() override;
    SelectionWatcher(const SelectionWatcher &) = delete;
    SelectionWatcher &operator=(const SelectionWatcher &) = delete;

    void Start(int pauseMs);
    void Stop();
    bool Watching() const { return watching; }

private:
    struct Shared;  // what GTK's callbacks reach, outliving a read in flight
    void OnPause(wxTimerEvent &event);

    TextHandler onText;
    wxTimer pause;
    int pauseMs = 0;
    bool watching = false;
    std::shared_ptr<Shared> shared;
};

#endif
