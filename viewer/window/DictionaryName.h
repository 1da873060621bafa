// A dictionary's name for the window: decoded as the configuration wrote
// it, whole for tooltips and screen readers, cut for the name label.
#ifndef QUILLO_DICTIONARY_NAME_H
#define QUILLO_DICTIONARY_NAME_H

#include "DictionaryDescriptor.h"

#include <wx/string.h>

// The name in UTF-8 when it is valid, else in the dictionary's own
// character set, else Latin-1; never cut.
wxString DictionaryFullName(const DictionaryDescriptor &d);

// The full name cut to DictionaryDescriptor::kMaxNameLength characters.
wxString DictionaryLabel(const DictionaryDescriptor &d);

#endif
