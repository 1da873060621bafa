#include "WindowFixture.h"

void PanelWindowTest::SetUp()
{
    frame = new wxFrame(nullptr, wxID_ANY, "Quillo window test", wxPoint(0, 0), wxSize(300, 300));
    panel = new QuilloPanel(frame, wxID_ANY);
    frame->SetClientSize(400, 300);
    frame->Show();
    ASSERT_TRUE(PumpUntil([&] { return frame->IsShownOnScreen() && panel->GetClientSize() == wxSize(400, 300); }));
    PumpEvents(50);
}

void PanelWindowTest::TearDown()
{
    if (frame)
        frame->Destroy();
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
    ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == panel->searchBox; }));
    PumpEvents(50);
}

::testing::AssertionResult PanelWindowTest::RowAtTop(int row) const
{
    wxGrid *grid = panel->grid;
    int unitX = 0, unitY = 0, viewX = 0, viewY = 0, virtualW = 0, virtualH = 0;
    grid->GetScrollPixelsPerUnit(&unitX, &unitY);
    grid->GetViewStart(&viewX, &viewY);
    grid->GetVirtualSize(&virtualW, &virtualH);
    const int viewTop = viewY * unitY;
    const int rowTop = grid->CellToRect(row, 0).y;
    const int visibleH = grid->GetGridWindow()->GetClientSize().y;
    if (unitY != 15)
        return ::testing::AssertionFailure() << "scroll step " << unitY;
    if (rowTop >= viewTop && rowTop - viewTop < unitY)
        return ::testing::AssertionSuccess();
    // At the end of the range the row may stand lower, but then the view
    // cannot scroll any further.
    if (rowTop >= viewTop && viewTop + visibleH + unitY > virtualH)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "row " << row << " top " << rowTop << ", view top " << viewTop
                                         << ", visible " << visibleH << " of " << virtualH;
}
