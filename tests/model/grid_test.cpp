// The table and the row colours behind a real wxGrid.
#include "BigGridTable.h"
#include "MyGridCellAttrProvider.h"
#include "gui_test.h"
#include "test_descriptor.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/grid.h>

namespace {

struct Told {
    int request, first, second, rowHeight;
    bool operator==(const Told &o) const
    {
        return request == o.request && first == o.first && second == o.second && rowHeight == o.rowHeight;
    }
};

std::ostream &operator<<(std::ostream &os, const Told &t)
{
    return os << "{" << t.request << ", " << t.first << ", " << t.second << ", height " << t.rowHeight << "}";
}

// Writes down what the table tells its grid, then tells it.
class WatchedTable : public BigGridTable {
public:
    std::vector<Told> told;

protected:
    void TellView(wxGrid *grid, int rowHeight, wxGridTableMessage &msg) override
    {
        told.push_back({msg.GetId(), msg.GetCommandInt(), msg.GetCommandInt2(), rowHeight});
        BigGridTable::TellView(grid, rowHeight, msg);
    }
};

// A dictionary of n rows "w<i>\tt<i>" and one index entry.
DictionaryDescriptor RowsDictionary(const TempDir &dir, const std::string &name, int n, uint32_t rowHeight)
{
    DictionaryDescriptor d;
    d.basePath = dir / name;
    d.collationPath = dir / "lang";
    d.rowHeight = rowHeight;
    WriteFile(d.collationPath, AsciiTable());
    std::string text;
    for (int i = 0; i < n; i++)
        text += "w" + std::to_string(i) + "\tt" + std::to_string(i) + "\n";
    WriteFile(d.basePath + ".txt", text);
    WriteIndex(d.basePath + ".ind", {{0, 0, 0}});
    return d;
}

class GridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "model", wxPoint(0, 0), wxSize(400, 400));
        grid = new wxGrid(frame, wxID_ANY);
        table = new WatchedTable;
        provider = new MyGridCellAttrProvider(new wxGridCellAutoWrapStringRenderer);
        table->SetAttrProvider(provider);
        grid->SetTable(table, true);
        frame->Show();
        PumpEvents(50);
    }
    void TearDown() override
    {
        frame->Destroy();
        PumpEvents(20);
    }

    TempDir dir;
    wxFrame *frame = nullptr;
    wxGrid *grid = nullptr;
    WatchedTable *table = nullptr;
    MyGridCellAttrProvider *provider = nullptr;
};

TEST_F(GridTest, EveryLoadTellsTheGridHowTheRowsChanged)
{
    const int appended = wxGRIDTABLE_NOTIFY_ROWS_APPENDED, deleted = wxGRIDTABLE_NOTIFY_ROWS_DELETED;
    struct Step {
        int rows;
        uint32_t height;
        Told expected;
    } steps[] = {
        {1000, 30, {appended, 1000, -1, 30}},
        {600, 41, {deleted, 600, 400, 41}},
        {1000, 30, {appended, 400, -1, 30}},
        {1500, 35, {appended, 500, -1, 35}},
        {1000, 30, {deleted, 1000, 500, 30}},
        {1000, 44, {deleted, 1000, 0, 44}},  // unchanged count: zero rows deleted
    };
    int n = 0;
    for (const Step &s : steps) {
        SCOPED_TRACE(s.rows);
        DictionaryDescriptor d = RowsDictionary(dir, "d" + std::to_string(n++), s.rows, s.height);
        ASSERT_TRUE(table->OpenDictionary(d));
        ASSERT_FALSE(table->told.empty());
        EXPECT_EQ(table->told.back(), s.expected);
        EXPECT_EQ(grid->GetNumberRows(), s.rows);
        EXPECT_EQ(grid->GetDefaultRowSize(), int(s.height));
        EXPECT_EQ(grid->GetRowSize(s.rows - 1), int(s.height));
        EXPECT_EQ(grid->GetCellValue(s.rows - 1, 1), "t" + std::to_string(s.rows - 1));
    }
    EXPECT_EQ(table->told.size(), std::size(steps));

    // A failed load tells the grid nothing.
    DictionaryDescriptor missing = RowsDictionary(dir, "gone", 3, 20);
    std::remove((missing.basePath + ".ind").c_str());
    EXPECT_FALSE(table->OpenDictionary(missing));
    EXPECT_EQ(table->told.size(), std::size(steps));
    EXPECT_EQ(grid->GetNumberRows(), 1000);
}

TEST_F(GridTest, OddRowsAreGreyAndEvenRowsTakeTheGridDefaults)
{
    ASSERT_TRUE(table->OpenDictionary(RowsDictionary(dir, "d", 10, 20)));
    const wxColour defaultBack = grid->GetDefaultCellBackgroundColour();
    const wxColour defaultText = grid->GetDefaultCellTextColour();
    for (int r = 0; r < 6; r++) {
        SCOPED_TRACE(r);
        EXPECT_EQ(grid->GetCellBackgroundColour(r, 1), r % 2 ? wxColour(192, 192, 192) : defaultBack);
        EXPECT_EQ(grid->GetCellTextColour(r, 0), defaultText);
        wxGridCellRenderer *renderer = grid->GetCellRenderer(r, 0);
        EXPECT_NE(dynamic_cast<wxGridCellAutoWrapStringRenderer *>(renderer), nullptr);
        renderer->DecRef();
    }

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
    grid->Refresh();
    grid->Update();
    PumpEvents(50);
}

} // namespace
