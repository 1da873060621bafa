// The text selected in any program, read once for `quillo --selection`.
#ifndef QUILLO_SELECTION_ONCE_H
#define QUILLO_SELECTION_ONCE_H

#include <functional>
#include <memory>
#include <string>

// Asks the display for the primary selection's text, else the clipboard's
// when the selection is empty or gone, without waiting for it: the event
// loop hands it (UTF-8; empty when neither holds text or there is no
// display) to done, unless guard has expired by then.
void ReadSelectionOnce(std::weak_ptr<void> guard, std::function<void(const std::string &)> done);

#endif
