#include "OutsideReach.h"

#include "OutsideWord.h"
#include "QuilloPanel.h"
#include "QuilloTextCtrl.h"
#include "SingleInstance.h"

#include <wx/frame.h>

OutsideReach::OutsideReach(wxFrame *theFrame, QuilloPanel *thePanel, std::unique_ptr<SingleInstance> theInstance)
    : frame(theFrame), panel(thePanel), instance(std::move(theInstance))
{
    if (instance)
        instance->Listen([this](const StartRequest &request) { Apply(request, true); });
}

OutsideReach::~OutsideReach() = default;

void OutsideReach::Apply(const StartRequest &request, bool raise)
{
    const std::string word = WordFromOutside(request.word);
    if (!word.empty()) {
        panel->searchBox->SetValue(wxString::FromUTF8(word.data(), word.size()));
        panel->searchBox->SetInsertionPointEnd();
    }
    if (raise) {
        frame->Iconize(false);
        frame->Show();
        frame->Raise();
    }
}
