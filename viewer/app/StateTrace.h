// QUILLO_TRACE=1 prints, whenever it changes, what the window shows to
// standard error: the end-to-end test drives the real program with key
// presses and a mouse and has no other way to look inside. Writes no file.
// The state line, "quillo: dictionary=... name=... search=... top=...
// word=... lit=...", keeps its fields in this order; new ones go last.
#ifndef QUILLO_STATE_TRACE_H
#define QUILLO_STATE_TRACE_H

class QuilloPanel;

// Whether QUILLO_TRACE asks for the trace (set, and not "0").
bool TraceRequested();

// Prints the panel's state line at idle time whenever it changed.
void TraceStateChanges(QuilloPanel *panel);

#endif
