/*
 * Builds a one-line summary of the panel in an idle handler and prints it when it differs from the
 * line printed last. TraceStateChanges does not look at the environment itself, so its caller has
 * to ask TraceRequested first. The handler keeps the bare panel pointer and reads the panel afresh
 * at each idle event.
 */
#include "StateTrace.h"

#include "BigGridTable.h"
#include "QuilloBitmap.h"
#include "QuilloPanel.h"
#include "QuilloTextCtrl.h"
#include "WordOffers.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <wx/stattext.h>

bool TraceRequested()
{
    const char *trace = std::getenv("QUILLO_TRACE");
    // Only the first character is compared, so "01" turns the trace off just as "0" does.
    return trace && *trace && *trace != '0';
}

void TraceStateChanges(QuilloPanel *panel)
{
    // The handler outlives this call, so the last line is shared with it. It starts empty, which
    // no state line is, so the first idle event prints.
    auto last = std::make_shared<std::string>();
    panel->Bind(wxEVT_IDLE, [panel, last](wxIdleEvent &event) {
        // Skipping lets the other idle handlers run too.
        event.Skip();
        const int32_t row = panel->topRow;
        wxString word;
        if (row >= 0 && row < panel->table->GetNumberRows())
            word = panel->table->GetValue(row, 0);
        // While hits are shown, top is the dictionary line of the top hit
        // (-1 without hits), word its headword.
        const int32_t top = panel->table->ShowingHits() ? panel->table->DictionaryLine(row) : row;
        wxString state = wxString::Format(
            "dictionary=%d name=%s search=%s top=%d word=%s lit=", panel->currentDictionary,
            panel->nameLabel->GetLabel(), panel->searchBox->GetValue(), top, word);
        for (int32_t i = 0; i < panel->dictionaryCount; i++)
            state += panel->dictionaryButtons[i]->state ? "1" : "0";
        // The headwords the name label offers, after the fields above.
        state += " offers=";
        const std::vector<wxString> &offers = panel->Offers().Offers();
        // Two offers, a and b, give "offers=a|b".
        for (size_t i = 0; i < offers.size(); i++)
            state += (i ? "|" : "") + offers[i];
        const std::string line = state.utf8_string();
        if (line != *last) {
            *last = line;
            std::fprintf(stderr, "quillo: %s\n", line.c_str());
            std::fflush(stderr);
        }
    });
}
