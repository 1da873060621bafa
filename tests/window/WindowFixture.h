// A frame holding a real QuilloPanel, shown on the (virtual) display.
#ifndef QUILLO_WINDOW_FIXTURE_H
#define QUILLO_WINDOW_FIXTURE_H

#include "BigGridTable.h"
#include "QuilloPanel.h"
#include "QuilloTextCtrl.h"
#include "gui_test.h"
#include "test_descriptor.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/grid.h>

class PanelWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens the 100 two-letter headwords in the panel's table.
    void OpenTwoLetterDictionary(unsigned rowHeight = 20, bool autoSizeRows = false);

    // Raises the frame and puts the keyboard focus in the search box, so
    // that simulated keys reach it.
    void FocusSearchBox();

    // Gives the window the idle time it has between a user's keys, so that
    // what a search left to it is done.
    void RunIdleTime();

    // Whether table row's top edge is exactly at the top of the grid's
    // visible area, or as close as the end of the dictionary allows.
    ::testing::AssertionResult RowAtTop(int row) const;

    TempDir dir;
    wxFrame *frame = nullptr;
    QuilloPanel *panel = nullptr;
    uint64_t searches = 0;  // the searches the box handed on: one per key that searches
};

#endif
