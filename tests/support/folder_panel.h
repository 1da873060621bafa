// A panel as the viewer opens it: a frame of 400 x 300 whose panel loaded
// the Quillo.ini of a scratch working directory, shown, with the keyboard
// in the search box. Fixtures write the folder in SetUp and then call
// OpenPanel; Type and Marks drive and read it as a user would.
#ifndef QUILLO_FOLDER_PANEL_H
#define QUILLO_FOLDER_PANEL_H

#include "QuilloBitmap.h"
#include "QuilloPanel.h"
#include "QuilloTextCtrl.h"
#include "gui_test.h"
#include "modal_boxes.h"
#include "test_files.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/uiaction.h>

#include <string>

class FolderPanelTest : public ::testing::Test {
protected:
    // Opens the frame once the folder is written: its configuration gives
    // the panel dictionaries buttons.
    void OpenPanel(int dictionaries, const wxString &title)
    {
        frame = new wxFrame(nullptr, wxID_ANY, title, wxPoint(0, 0), wxSize(400, 300));
        panel = new QuilloPanel(frame, wxID_ANY);
        frame->Show();
        panel->LoadConfiguration(false);
        ASSERT_EQ(panel->dictionaryCount, dictionaries);
        PumpUntil([this] { return !panel->timer.IsRunning(); }, 2000);
        frame->Raise();
        panel->searchBox->SetFocus();
        ASSERT_TRUE(PumpUntil([this] { return wxWindow::FindFocus() == panel->searchBox; }));
    }
    void TearDown() override
    {
        if (frame != nullptr)
            frame->Destroy();
    }

    // "1" for each button that carries the mark, "0" for each that does not.
    std::string Marks() const
    {
        std::string marks;
        for (int i = 0; i < panel->dictionaryCount; i++)
            marks += panel->dictionaryButtons[i]->marked ? "1" : "0";
        return marks;
    }

    // Types keys and waits for the box to hold text.
    void Type(const char *keys, const wxString &text)
    {
        sim.Text(keys);
        ASSERT_TRUE(PumpUntil([&] { return panel->searchBox->GetValue() == text; })) << text;
    }

    ScratchDir scratch;
    LogToStderr log;
    AnsweredBoxes guard;
    wxFrame *frame = nullptr;
    QuilloPanel *panel = nullptr;
    wxUIActionSimulator sim;
};

#endif
