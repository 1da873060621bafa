/*
 * Builds a shown frame with a live panel for each test and destroys it afterwards, pumping events
 * between steps because window changes take effect as events are handled. SetUp routes the box's
 * searches through a counter before they reach the panel. Tests then open a dictionary, focus the
 * box or run idle work, and ask RowAtTop where the grid stands.
 */
#include "WindowFixture.h"

#include <wx/app.h>

void PanelWindowTest::SetUp()
{
    frame = new wxFrame(nullptr, wxID_ANY, "Quillo window test", wxPoint(0, 0), wxSize(300, 300));
    panel = new QuilloPanel(frame, wxID_ANY);
    // Counts the searches the box hands on to the panel.
    panel->searchBox->SetSearch([this](bool forced) {
        searches++;
        panel->SearchWord(forced);
    });
    frame->SetClientSize(400, 300);
    frame->Show();
    ASSERT_TRUE(PumpUntil([&] { return frame->IsShownOnScreen() && panel->GetClientSize() == wxSize(400, 300); }));
    PumpEvents(50);
}

void PanelWindowTest::TearDown()
{
    if (frame)
        frame->Destroy();
    // Destroy on a frame only schedules the deletion; pumping lets it happen while the fixture
    // that the search callback points at still exists.
    PumpEvents(20);
}

void PanelWindowTest::OpenTwoLetterDictionary(unsigned rowHeight, bool autoSizeRows)
{
    ASSERT_TRUE(panel->table->OpenDictionary(
        TwoLetterDictionary(dir, rowHeight, autoSizeRows)));
    ASSERT_EQ(panel->grid->GetNumberRows(), 100);
    panel->grid->SetColSize(0, 100);
    panel->SendSizeEvent();
    PumpEvents(20);
}

void PanelWindowTest::FocusSearchBox()
{
    frame->Raise();
    panel->searchBox->SetFocus();
    // Focus arrives through events, so a key simulated before this holds could go elsewhere.
    ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == panel->searchBox; }));
    PumpEvents(50);
}

void PanelWindowTest::RunIdleTime()
{
    // ProcessIdle returns true while a handler wants more idle time; the 1000 rounds bound one
    // that never stops asking.
    for (int round = 0; round < 1000 && wxTheApp->ProcessIdle(); ++round) {
    }
}

::testing::AssertionResult PanelWindowTest::RowAtTop(int row) const
{
    QuilloGrid *grid = panel->grid;
    int unitX = 0, unitY = 0, viewX = 0, viewY = 0, virtualW = 0, virtualH = 0;
    grid->GetScrollPixelsPerUnit(&unitX, &unitY);
    grid->GetViewStart(&viewX, &viewY);
    grid->GetVirtualSize(&virtualW, &virtualH);
    const int viewTop = viewY * unitY;
    const int at = grid->GridRow(row);
    if (at < 0)
        return ::testing::AssertionFailure() << "row " << row << " outside the grid's rows from " << grid->FirstTableRow();
    const int rowTop = grid->CellToRect(at, 0).y;
    const int visibleH = grid->GetGridWindow()->GetClientSize().y;
    // With a step of one pixel the view can stop exactly at any row's top; a coarser step would
    // make the comparison below meaningless.
    if (unitY != 1)
        return ::testing::AssertionFailure() << "scroll step " << unitY;
    if (rowTop == viewTop)
        return ::testing::AssertionSuccess();
    // At the end of the dictionary the row may stand lower, but then the
    // grid shows the last row and cannot scroll any further.
    const bool lastRowShown = grid->FirstTableRow() + grid->GetNumberRows() == panel->table->GetNumberRows();
    // If 100 rows of 20 pixels give a virtual height of 2000 and 280 are visible, the view stops
    // at 1720; row 95, with its top at 1900, still passes since 1720 + 280 reaches 2000.
    if (rowTop > viewTop && lastRowShown && viewTop + visibleH >= virtualH)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "row " << row << " top " << rowTop << ", view top " << viewTop
                                         << ", visible " << visibleH << " of " << virtualH;
}
