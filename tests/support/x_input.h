// Real input for the program under test, made through the X server's test
// extension: key presses as a keyboard makes them, mouse clicks, and the
// keyboard focus given to a window.
#ifndef QUILLO_X_INPUT_H
#define QUILLO_X_INPUT_H

#include <gtest/gtest.h>

#include <string>

// After gtest: Xlib's macros (None, Bool) clash with its names.
#include <X11/Xlib.h>

// Whether the server has the test extension the other helpers need.
bool HasTestExtension(Display *dpy);

// A connection to the display, or null when there is none or it lacks the
// test extension.
Display *OpenInputDisplay();

// Presses and releases the key sym, with modifier held when given.
void Tap(Display *dpy, KeySym sym, KeySym modifier = NoSymbol);

// Types lower-case letters one key at a time.
void Type(Display *dpy, const std::string &letters);

// A press and release of the first mouse button at (x, y) in w.
void Click(Display *dpy, Window w, int x, int y);

// Gives w the keyboard focus, as a click on it would, trying for up to
// kProgramTimeout; whether it has it.
bool Focus(Display *dpy, Window w);

#endif
