/*
 * Decodes a dictionary's name by trying one decoding after another; an empty result from a name
 * that has bytes counts as a failure and moves on to the next.
 */
#include "DictionaryName.h"

#include "DictionaryModel.h"

#include <memory>

#include <wx/strconv.h>

wxString DictionaryFullName(const DictionaryDescriptor &d)
{
    wxString name = wxString::FromUTF8(d.name.data(), d.name.size());
    std::unique_ptr<wxCSConv> conv;
    if (name.empty() && !d.name.empty() && MakeCharsetConv(d.charset, conv) && conv)
        name = wxString(d.name.data(), *conv, d.name.size());
    // Latin-1 gives every byte a character, so this last step cannot fail.
    if (name.empty() && !d.name.empty())
        name = wxString::From8BitData(d.name.data(), d.name.size());
    return name;
}

wxString DictionaryLabel(const DictionaryDescriptor &d)
{
    wxString name = DictionaryFullName(d);
    if (name.length() > DictionaryDescriptor::kMaxNameLength)
        name.Truncate(DictionaryDescriptor::kMaxNameLength);
    return name;
}
