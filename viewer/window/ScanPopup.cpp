/*
 * Looks up a selected word and shows the answer in a small window that closes by itself. AnswerFor
 * gathers the answer, the constructor lays it out as labels, and ShowAtPointer places and shows
 * the window before it grabs Esc. Esc, the pointer leaving and a click all end in Close, which
 * gives up the grab, hides the window and destroys it later. GrabEscape installs PopupFilter and
 * sets the opcode and X window the filter compares events with.
 */
#include "ScanPopup.h"

#include "BigGridTable.h"
#include "DictionaryProbe.h"
#include "EntryPopup.h"
#include "DictionaryBar.h"
#include "TextScans.h"
#include "WordOffers.h"

#include <wx/display.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <gdk/gdk.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>

namespace {

const int kPointerInside = 4;  // pixels between the pop-up's corner and the pointer

// What the pop-up learns from the X server directly while it is shown: the
// Esc key's presses and releases off the root window, where the passive grab
// delivers them, and the pointer leaving the pop-up's own window. The toolkit
// tells of neither: the key goes to no window of its own, and a pop-up shown
// under the pointer gets no crossing of its inner window when the pointer
// leaves without having moved inside first.
GdkFilterReturn PopupFilter(GdkXEvent *xevent, GdkEvent *, gpointer data)
{
    auto *popup = static_cast<ScanPopup *>(data);
    const XEvent *ev = static_cast<XEvent *>(xevent);
    bool left = false;
    // Crossings can come as X input extension events, with their data in the cookie, or as core
    // LeaveNotify events, so both forms are tested. An opcode of -1 matches no extension and
    // leaves only the core form.
    if (ev->type == GenericEvent && ev->xcookie.extension == popup->InputOpcode() && ev->xcookie.data &&
        ev->xcookie.evtype == XI_Leave) {
        const auto *leave = static_cast<const XILeaveEvent *>(ev->xcookie.data);
        // NotifyNormal leaves out the crossings that a grab's start or end produces, and
        // NotifyInferior is the pointer entering a child window, which is still inside.
        left = leave->event == popup->XWindow() && leave->mode == NotifyNormal && leave->detail != NotifyInferior;
    } else if (ev->type == LeaveNotify) {
        left = ev->xcrossing.window == popup->XWindow() && ev->xcrossing.mode == NotifyNormal &&
               ev->xcrossing.detail != NotifyInferior;
    }
    if (left) {
        // Deferred because Close removes this very filter, which is still running. If several
        // calls queue up, the closing flag makes the later ones do nothing.
        popup->CallAfter([popup] { popup->Close(); });
        return GDK_FILTER_CONTINUE;
    }
    if ((ev->type != KeyPress && ev->type != KeyRelease) ||
        ev->xkey.keycode != XKeysymToKeycode(ev->xkey.display, XK_Escape))
        return GDK_FILTER_CONTINUE;
    if (ev->type == KeyPress)
        popup->CallAfter([popup] { popup->Close(); });
    // Press and release are both kept from the toolkit, though only the press closes.
    return GDK_FILTER_REMOVE;
}

wxStaticText *Label(wxWindow *parent, const wxString &text, const wxColour &colour, int wrap)
{
    auto *label = new wxStaticText(parent, wxID_ANY, wxString());
    // SetLabelText shows an ampersand as it stands, where SetLabel would take it as a mnemonic
    // mark: "R&D" stays "R&D".
    label->SetLabelText(text);
    label->SetForegroundColour(colour);
    label->Wrap(wrap);
    return label;
}

} // namespace

ScanAnswer AnswerFor(const DictionaryBar &bar, BigGridTable &table, WordOffers *offers, const wxString &word)
{
    ScanAnswer answer;
    answer.word = word;
    if (offers)
        offers->Follow(table);
    const std::vector<wxString> lemmas = offers ? offers->LemmasFor(word) : std::vector<wxString>();
    const wxString &shown = lemmas.empty() ? word : lemmas[0];
    for (int32_t i = 0; i < bar.count; i++) {
        bool has = false;
        // The current dictionary is asked for the lemma, the others for the word as selected: with
        // "went" and its lemma "go", the table is searched for "go" and the probes for "went".
        if (i == bar.current) {
            const int32_t line = table.FindRow(shown);
            answer.found = table.BeginsWith(line, shown);
            if (answer.found)
                answer.entry = table.WholeEntry(line);
            has = answer.found && answer.entry.read;
        } else {
            const DictionaryProbe *probe = bar.Probe(i);
            has = probe && probe->HasEntryBeginningWith(word);
        }
        if (has)
            answer.dictionaries.Add(bar.dictionaries[i].name);
    }
    // An entry that was found but could not be read counts as not found, so the nearby headwords
    // are offered instead. This must come before the two tests below.
    answer.found = answer.found && answer.entry.read;
    if (answer.found && !lemmas.empty())
        answer.lemmas = LemmaLabel(word, lemmas);
    if (!answer.found && offers)
        answer.near = offers->NearHeadwords(word);
    return answer;
}

ScanPopup::ScanPopup(wxWindow *parent, const ScanAnswer &answer, std::function<void()> opened,
                     std::function<void()> closed)
    : wxPopupWindow(parent, wxBORDER_SIMPLE), onOpen(std::move(opened)), onClosed(std::move(closed))
{
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOBK));
    const wxColour text = wxSystemSettings::GetColour(wxSYS_COLOUR_INFOTEXT);
    const wxColour grey = wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT);
    // Three quarters of the entry width, in whole pixels: 401 gives 300.
    const int wrap = EntryWrapWidth(wxDisplay(parent).GetClientArea()) * 3 / 4;

    auto *sizer = new wxBoxSizer(wxVERTICAL);
    wxStaticText *headword = Label(this, answer.found ? answer.entry.headword : answer.word, text, wrap);
    headword->SetFont(headword->GetFont().Bold());
    sizer->Add(headword, 0, wxLEFT | wxRIGHT | wxTOP, EntryPopup::kMargin);
    if (!answer.lemmas.empty())
        sizer->Add(Label(this, answer.lemmas, grey, wrap), 0, wxLEFT | wxRIGHT | wxTOP, EntryPopup::kMargin);
    const wxString body = answer.found          ? EntryBody(answer.entry)
                          : !answer.near.empty() ? "No entry begins with it; near: " + SuggestionLabel(answer.near, false)
                                                 : wxString("No entry begins with it.");
    if (!body.empty())
        sizer->Add(Label(this, body, text, wrap), 0, wxLEFT | wxRIGHT | wxTOP, EntryPopup::kMargin);
    if (!answer.dictionaries.empty()) {
        wxString names = "In: " + answer.dictionaries[0];
        for (size_t i = 1; i < answer.dictionaries.size(); i++)
            names << ", " << answer.dictionaries[i];
        sizer->Add(Label(this, names, grey, wrap), 0, wxLEFT | wxRIGHT | wxTOP, EntryPopup::kMargin);
    }
    sizer->Add(Label(this, "Click to open in Quillo", grey, wrap), 0, wxALL, EntryPopup::kMargin);
    SetSizerAndFit(sizer);

    Bind(wxEVT_LEAVE_WINDOW, &ScanPopup::OnLeave, this);
    // Mouse events do not travel up from a child to its parent, so each label needs the handler
    // too. A label added after this loop or the one below would not react.
    for (wxWindow *w : GetChildren())
        w->Bind(wxEVT_LEAVE_WINDOW, &ScanPopup::OnLeave, this);
    auto open = [this](wxMouseEvent &) {
        // The opener runs before Close, and so before onClosed.
        if (onOpen)
            onOpen();
        Close();
    };
    Bind(wxEVT_LEFT_DOWN, open);
    for (wxWindow *w : GetChildren())
        w->Bind(wxEVT_LEFT_DOWN, open);
}

ScanPopup::~ScanPopup()
{
    // Needed when the pop-up goes with its parent without Close: the filter holds a bare pointer
    // to it. After Close this does nothing, as escapeCode is 0 again.
    GrabEscape(false);
}

void ScanPopup::ShowAtPointer()
{
    const wxPoint pointer = wxGetMousePosition();
    const wxRect area = wxDisplay(GetParent()).GetClientArea();
    SetSize(PlaceInside(GetSize(), pointer - wxPoint(kPointerInside, kPointerInside), area));
    Show();
    // Only after Show, as GrabEscape reads the X id of the window, which must exist by then.
    GrabEscape(true);
}

void ScanPopup::Close()
{
    if (closing)
        return;
    // Set before onClosed runs, so a call to Close from inside it returns at once.
    closing = true;
    GrabEscape(false);
    Hide();
    if (onClosed)
        onClosed();
    // Not at once: this may run inside one of the pop-up's own handlers.
    wxWeakRef<ScanPopup> doomed(this);
    CallAfter([doomed] {
        if (doomed)
            doomed->Destroy();
    });
}

void ScanPopup::GrabEscape(bool grab)
{
    GdkDisplay *display = gdk_display_get_default();
    // escapeCode doubles as the record of the grab, so a second grab or a release without one
    // changes nothing.
    if (!display || !GDK_IS_X11_DISPLAY(display) || grab == (escapeCode != 0))
        return;
    Display *x = GDK_DISPLAY_XDISPLAY(display);
    const Window root = DefaultRootWindow(x);
    // XGrabKey fails with an X error when another client holds the key, and an untrapped error
    // would end the program. Errors arrive late, so the XSync below must stay ahead of the pop to
    // bring them in while the trap is set.
    gdk_x11_display_error_trap_push(display);
    if (grab) {
        escapeCode = XKeysymToKeycode(x, XK_Escape);
        // Whatever locks are on (Num Lock, Caps Lock), Esc is Esc.
        XGrabKey(x, escapeCode, AnyModifier, root, False, GrabModeAsync, GrabModeAsync);
        int event = 0, error = 0;
        if (!XQueryExtension(x, "XInputExtension", &inputOpcode, &event, &error))
            inputOpcode = -1;
        xWindow = GDK_WINDOW_XID(gtk_widget_get_window(GetHandle()));
        // The null window makes the filter see events for every window, which it needs because the
        // grabbed key is reported on the root window.
        gdk_window_add_filter(nullptr, PopupFilter, this);
    } else {
        XUngrabKey(x, escapeCode, AnyModifier, root);
        gdk_window_remove_filter(nullptr, PopupFilter, this);
        // Cleared last, since XUngrabKey needs the code that was grabbed.
        escapeCode = 0;
    }
    // In force before the pop-up is said to show. Another program's grab of
    // Esc leaves the pop-up to the pointer.
    XSync(x, False);
    gdk_x11_display_error_trap_pop_ignored(display);
}

void ScanPopup::OnLeave(wxMouseEvent &event)
{
    event.Skip();
    // Leave events also come when the pointer passes between a label and the margin, so only a
    // pointer outside the whole window closes it.
    if (!GetScreenRect().Contains(wxGetMousePosition()))
        Close();
}
