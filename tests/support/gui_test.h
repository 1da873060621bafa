// Helpers for tests that run real windows under a (virtual) X display.
#ifndef QUILLO_GUI_TEST_H
#define QUILLO_GUI_TEST_H

#include <functional>

// Runs the event loop for about ms milliseconds.
void PumpEvents(int ms);

// Runs the event loop until done() holds or ms milliseconds have passed;
// returns done().
bool PumpUntil(const std::function<bool()> &done, int ms = 3000);

#endif
