#include "EntryPopup.h"

#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

namespace {
const int kLeastWrapWidth = 240;
}

int EntryWrapWidth(const wxRect &area)
{
    const int room = std::max(1, area.width - 2 * EntryPopup::kMargin);
    return std::min(room, std::max(kLeastWrapWidth, area.width * 2 / 5));
}

wxRect PlaceInside(const wxSize &size, const wxPoint &anchor, const wxRect &area)
{
    wxRect r(anchor, wxSize(std::min(size.x, area.width), std::min(size.y, area.height)));
    r.x = std::max(area.x, std::min(r.x, area.GetRight() + 1 - r.width));
    r.y = std::max(area.y, std::min(r.y, area.GetBottom() + 1 - r.height));
    return r;
}

wxString EntryBody(const DictionaryModel::Entry &entry)
{
    wxString body = entry.translation;
    if (!entry.notes.empty()) {
        wxString notes = entry.notes;
        notes.Replace("\t", "\n");
        body << (body.empty() ? "" : "\n") << notes;
    }
    if (entry.cut)
        body << wxString::FromUTF8(" \xE2\x80\xA6");
    return body;
}

EntryPopup::EntryPopup(wxWindow *parent, const DictionaryModel::Entry &entry)
    : wxPopupWindow(parent, wxBORDER_SIMPLE)
{
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOBK));
    const wxColour text = wxSystemSettings::GetColour(wxSYS_COLOUR_INFOTEXT);
    const int wrap = EntryWrapWidth(wxDisplay(parent).GetClientArea());

    headword = new wxStaticText(this, wxID_ANY, wxString());
    headword->SetFont(headword->GetFont().Bold());
    headword->SetLabelText(entry.headword);
    headword->SetForegroundColour(text);
    headword->Wrap(wrap);
    // GTK measures the label in the font it had until it next lays out the
    // window, which would cut a bold headword short: measured here instead.
    wxClientDC dc(headword);
    dc.SetFont(headword->GetFont());
    headword->SetMinSize(dc.GetMultiLineTextExtent(headword->GetLabelText()));
    body = new wxStaticText(this, wxID_ANY, wxString());
    body->SetLabelText(EntryBody(entry));
    body->SetForegroundColour(text);
    body->Wrap(wrap);
    body->Show(!body->GetLabelText().empty());

    auto *sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(headword, 0, wxLEFT | wxRIGHT | wxTOP, kMargin);
    sizer->Add(body, 0, wxALL, kMargin);
    SetSizerAndFit(sizer);
}

void EntryPopup::ShowNear(const wxPoint &anchor)
{
    const wxRect area = wxDisplay(GetParent()).GetClientArea();
    SetSize(PlaceInside(GetSize(), anchor, area));
    Show();
}
