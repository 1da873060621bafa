// A close request for the main window (the window manager's close button,
// the end of a session) closes the program even while a message box is up.
// The toolkit drops such a request while a modal box runs, and the box may
// be out of the user's reach (behind the window, on another desktop), so
// the program would stay: instead the open boxes are answered as closed and
// the window closes once they are gone.
#ifndef QUILLO_CLOSE_UNDER_BOXES_H
#define QUILLO_CLOSE_UNDER_BOXES_H

class wxFrame;

// Keeps frame closable under its boxes for as long as it lives.
void KeepClosableUnderBoxes(wxFrame *frame);

#endif
