// The table and the row colours behind a real wxGrid.
#include "BigGridTable.h"
#include "MyGridCellAttrProvider.h"
#include "gui_test.h"
#include "test_descriptor.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/grid.h>

namespace {

// A dictionary of n rows "w<i>\tt<i>" and one index entry.
DictionaryDescriptor RowsDictionary(const TempDir &dir, const std::string &name, int n, uint32_t rowHeight)
{
    DictionaryDescriptor d;
    d.basePath = dir / name;
    d.collationPath = dir / "lang";
    d.rowHeight = rowHeight;
    WriteFile(d.collationPath, AsciiTable());
    std::string text;
    // With n = 2 the text is "w0\tt0\nw1\tt1\n": a headword, a tab and its translation on each
    // line.
    for (int i = 0; i < n; i++)
        text += "w" + std::to_string(i) + "\tt" + std::to_string(i) + "\n";
    WriteFile(d.basePath + ".txt", text);
    WriteIndex(d.basePath + ".ind", {{0, 0, 0}});
    return d;
}

// SetUp leaves the table empty and detached, so a test opens a dictionary on it first and then
// calls Show.
class GridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "model", wxPoint(0, 0), wxSize(400, 400));
        grid = new wxGrid(frame, wxID_ANY);
        table = new BigGridTable;
        provider = new MyGridCellAttrProvider(new wxGridCellAutoWrapStringRenderer);
        // The table takes ownership of the provider, so the fixture's pointer is valid only as
        // long as the table lives.
        table->SetAttrProvider(provider);
    }
    // Shows the table, loaded, in the grid.
    void Show()
    {
        // Passing true hands the table to the grid, which then deletes it.
        grid->SetTable(table, true);
        frame->Show();
        PumpEvents(50);
    }
    void TearDown() override
    {
        // A test that stops before Show leaves the table with the fixture, which must delete it;
        // after Show a delete here would free it twice.
        if (grid->GetTable() != table)
            delete table;
        frame->Destroy();
        // Destroy only schedules the frame's deletion, which needs the event loop to run.
        PumpEvents(20);
    }

    TempDir dir;
    wxFrame *frame = nullptr;
    wxGrid *grid = nullptr;
    BigGridTable *table = nullptr;
    MyGridCellAttrProvider *provider = nullptr;
};

TEST_F(GridTest, OddRowsAreGreyAndEvenRowsTakeTheGridDefaults)
{
    ASSERT_TRUE(table->OpenDictionary(RowsDictionary(dir, "d", 10, 20)));
    Show();
    const wxColour defaultBack = grid->GetDefaultCellBackgroundColour();
    const wxColour defaultText = grid->GetDefaultCellTextColour();
    for (int r = 0; r < 6; r++) {
        SCOPED_TRACE(r);
        EXPECT_EQ(grid->GetCellBackgroundColour(r, 1), r % 2 ? wxColour(192, 192, 192) : defaultBack);
        EXPECT_EQ(grid->GetCellTextColour(r, 0), defaultText);
        wxGridCellRenderer *renderer = grid->GetCellRenderer(r, 0);
        EXPECT_NE(dynamic_cast<wxGridCellAutoWrapStringRenderer *>(renderer), nullptr);
        // GetCellRenderer returns a counted reference, which the caller has to release.
        renderer->DecRef();
    }

    // The colours change while the grid is showing: row 1 must now give red on blue, row 2 the old
    // default text on green.
    provider->SetOddRowTextColour(*wxRED);
    provider->SetOddRowBackgroundColour(*wxBLUE);
    grid->SetDefaultCellBackgroundColour(*wxGREEN);
    for (int r = 0; r < 6; r++) {
        SCOPED_TRACE(r);
        EXPECT_EQ(grid->GetCellBackgroundColour(r, 0), r % 2 ? *wxBLUE : *wxGREEN);
        EXPECT_EQ(grid->GetCellTextColour(r, 1), r % 2 ? *wxRED : defaultText);
    }

    // Drawing goes through the provider and the word-wrapping renderer.
    grid->SetColSize(1, 40);
    // Refresh only marks the window as dirty; Update paints it at once. No result is compared
    // here.
    grid->Refresh();
    grid->Update();
    PumpEvents(50);
}

} // namespace
