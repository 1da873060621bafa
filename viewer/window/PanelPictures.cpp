// The panel's picture buttons: the logo and the button backgrounds from
// pict/ or else built in, and one button per dictionary, described for
// tooltips and screen readers.
#include "QuilloPanel.h"

#include "DictionaryName.h"
#include "Pictures.h"
#include "QuilloBitmap.h"

const char QuilloPanel::kSwitchHint[] = "Alt+Left / Alt+Right: previous / next dictionary";

// Run this before AddDictionaryButton, which hands both backgrounds to each button; they load
// ahead of the logo check, so a missing logo still leaves them set.
void QuilloPanel::LoadWindowPictures()
{
    logoPicture = LoadWindowPicture("./pict/logo.png", kMaxLogoPictureSide, BuiltInPicture::Logo);
    buttonOnPicture =
        LoadWindowPicture("./pict/butt-on.png", kMaxButtonPictureSide, BuiltInPicture::ButtonOn);
    buttonOffPicture =
        LoadWindowPicture("./pict/butt-off.png", kMaxButtonPictureSide, BuiltInPicture::ButtonOff);
    if (!logoPicture.IsOk())
        return;
    logoButton = new QuilloBitmap(this, kLogoId, logoPicture, wxPoint(10, 10), wxDefaultSize,
                                  buttonOnPicture, buttonOffPicture);
    logoButton->Describe("About Quillo", "About Quillo");
    // A new button shows its off look, so the logo is switched on once here.
    logoButton->SetState(true);
}

QuilloBitmap *QuilloPanel::AddDictionaryButton(int32_t i)
{
    // The index picks the descriptor, the picture and button slots and the window id, so one out
    // of range gives null before any is touched.
    if (i < 0 || i >= kMaxDictionaries)
        return nullptr;
    const DictionaryDescriptor &d = dictionaries[i];
    dictionaryPictures[i] = LoadPictureFile(d.basePath + ".png", kMaxButtonPictureSide);
    // A click hands this id to HandleCommand.
    auto *button = new QuilloBitmap(this, kFirstDictionaryId + i, dictionaryPictures[i],
                                    wxPoint(10, 10), wxDefaultSize, buttonOnPicture,
                                    buttonOffPicture);
    const wxString name = DictionaryFullName(d);
    if (!dictionaryPictures[i].IsOk())
        button->SetFallbackLabel(ButtonInitials(name));
    // The name needs its own first line: a mark's text is put in before the line break, leaving
    // the hint last.
    button->Describe(name, name + "\n" + kSwitchHint);
    dictionaryButtons[i] = button;
    return button;
}
