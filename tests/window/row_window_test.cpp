// The grid's window onto long dictionaries, driven by real key and mouse
// events: the row brought to the top stands exactly at the grid's top edge,
// and every row shown is the dictionary's line, however the top row moved.
#include "WindowFixture.h"

#include <wx/dcclient.h>
#include <wx/scrolbar.h>
#include <wx/uiaction.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>
#include <vector>

namespace {

// The five-letter headword of row i: i in base 26, letters a to z.
std::string Headword(int i)
{
    std::string w(5, 'a');
    for (int k = 4; k >= 0; --k, i /= 26)
        w[size_t(k)] = char('a' + i % 26);
    return w;
}

// n rows in headword order; every seventh translation wraps in the grid.
std::vector<std::string> Lines(int n)
{
    std::vector<std::string> lines;
    lines.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        std::string line = Headword(i) + "\tword " + std::to_string(i);
        if (i % 7 == 3)
            line += " with a translation long enough to wrap over several lines of the grid's second column";
        lines.push_back(line);
    }
    return lines;
}

class RowWindowTest : public PanelWindowTest {
protected:
    void Open(int rows, bool autoSizeRows) { Open(Lines(rows), autoSizeRows); }

    void Open(const std::vector<std::string> &text, bool autoSizeRows)
    {
        lines = text;
        DictionaryDescriptor d = MakeDictionary(dir, "long", LetterTable(1), lines);
        d.rowHeight = 20;
        d.autoSizeRows = autoSizeRows;
        ASSERT_TRUE(panel->table->OpenDictionary(d));
        panel->grid->SetColSize(0, 100);
        panel->SendSizeEvent();
        PumpEvents(20);
        FocusSearchBox();
    }

    // Types word into the emptied search box and waits for row to come up.
    ::testing::AssertionResult Search(const std::string &word, int32_t row)
    {
        panel->searchBox->ChangeValue("");
        sim.Text(word.c_str());
        if (PumpUntil([&] { return panel->searchBox->GetValue() == word && panel->topRow == row; }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << word << ": top row " << panel->topRow;
    }

    ::testing::AssertionResult Key(int keycode, int32_t row)
    {
        sim.Char(keycode);
        if (PumpUntil([&] { return panel->topRow == row; }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "key " << keycode << ": top row " << panel->topRow << ", not " << row;
    }

    // Every row the grid shows, from the top row on, is the dictionary's
    // line; the top row stands at the top and the scroll bar on it.
    ::testing::AssertionResult ShowsTheLines()
    {
        QuilloGrid *grid = panel->grid;
        if (!RowAtTop(panel->topRow))
            return RowAtTop(panel->topRow);
        if (panel->Shown().RowBar()->GetThumbPosition() != panel->topRow)
            return ::testing::AssertionFailure() << "scroll bar at " << panel->Shown().RowBar()->GetThumbPosition();
        int viewX = 0, viewY = 0;
        grid->GetViewStart(&viewX, &viewY);
        const int visibleH = grid->GetGridWindow()->GetClientSize().y;
        int shown = 0;
        for (int r = 0; r < grid->GetNumberRows(); ++r) {
            const wxRect cell = grid->CellToRect(r, 0);
            if (cell.GetBottom() < viewY || cell.y >= viewY + visibleH)
                continue;
            const int32_t row = grid->TableRow(r);
            const wxString line = grid->GetCellValue(r, 0) + "\t" + grid->GetCellValue(r, 1);
            if (line.ToStdString() != lines[size_t(row)])
                return ::testing::AssertionFailure() << "row " << row << " shows " << line;
            if (shown == 0 && row > panel->topRow)
                return ::testing::AssertionFailure() << "first row shown " << row << ", top row " << panel->topRow;
            shown++;
        }
        if (shown < 3)
            return ::testing::AssertionFailure() << shown << " rows shown";
        return ::testing::AssertionSuccess();
    }

    std::vector<std::string> lines;
    wxUIActionSimulator sim;
};

// What the display shows along column 0's right edge, from the grid's top
// edge down: the row backgrounds, without the text. Read from the X server's
// screen, as the user would see it.
std::vector<wxColour> TopPixels(wxGrid *grid, int height)
{
    wxWindow *cells = grid->GetGridWindow();
    const wxPoint at = cells->ClientToScreen(wxPoint(grid->GetColSize(0) - 3, 0));
    std::vector<wxColour> out;
    Display *display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return out;
    XImage *image = XGetImage(display, DefaultRootWindow(display), at.x, at.y, 1, unsigned(height), AllPlanes,
                              ZPixmap);
    for (int y = 0; image != nullptr && y < height; ++y) {
        const unsigned long p = XGetPixel(image, 0, y);
        out.emplace_back((p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff);
    }
    if (image != nullptr)
        XDestroyImage(image);
    XCloseDisplay(display);
    return out;
}

// The lowest pixel row of ink (text much darker than the background) in
// rect of the screen, from its top; -1 for none.
int LowestInk(const wxRect &rect)
{
    Display *display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return -2;
    XImage *image = XGetImage(display, DefaultRootWindow(display), rect.x, rect.y, unsigned(rect.width),
                              unsigned(rect.height), AllPlanes, ZPixmap);
    int lowest = -1;
    for (int y = 0; image != nullptr && y < rect.height; ++y)
        for (int x = 0; x < rect.width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            if (((p >> 16) & 0xff) + ((p >> 8) & 0xff) + (p & 0xff) < 3 * 100)
                lowest = y;
        }
    if (image != nullptr)
        XDestroyImage(image);
    XCloseDisplay(display);
    return lowest;
}

}  // namespace

// Every load reaches the grid through the table's listener: the grid's
// window of rows starts over at row 0 with the new count and height, laid
// out again even when the count stays, and the scroll bar spans the new
// dictionary. A failed load changes nothing.
TEST_F(RowWindowTest, EveryLoadTellsTheGridHowTheRowsChanged)
{
    QuilloGrid *grid = panel->grid;
    const struct {
        int rows;
        unsigned height;
    } steps[] = {{100, 30}, {60, 41}, {100, 30}, {120, 35}, {100, 30}, {100, 44}, {5000, 25}, {90, 20}};
    int n = 0;
    for (const auto &s : steps) {
        SCOPED_TRACE(s.rows);
        std::vector<std::string> text;
        for (int i = 0; i < s.rows; i++)
            text.push_back("w" + std::to_string(i) + "\tt" + std::to_string(i));
        DictionaryDescriptor d = MakeDictionary(dir, "d" + std::to_string(n++), AsciiTable(), text);
        d.rowHeight = s.height;
        ASSERT_TRUE(panel->table->OpenDictionary(d));
        const int shown = grid->GetNumberRows();
        if (s.rows <= QuilloGrid::kLeastWindowRows)
            EXPECT_EQ(shown, s.rows);
        else
            EXPECT_TRUE(shown >= QuilloGrid::kLeastWindowRows && shown < s.rows) << shown;
        EXPECT_EQ(grid->FirstTableRow(), 0);
        EXPECT_EQ(grid->GetDefaultRowSize(), int(s.height));
        EXPECT_EQ(grid->GetRowSize(shown - 1), int(s.height));
        EXPECT_EQ(grid->CellToRect(shown - 1, 0).y, (shown - 1) * int(s.height));
        EXPECT_EQ(grid->GetCellValue(shown - 1, 1), "t" + std::to_string(shown - 1));
        wxScrollBar *bar = panel->Shown().RowBar();
        EXPECT_EQ(bar->GetRange(), s.rows - 1 + bar->GetThumbSize());
    }

    DictionaryDescriptor missing = MakeDictionary(dir, "gone", AsciiTable(), {"a\tb", "c\td", "e\tf"});
    std::remove((missing.basePath + ".ind").c_str());
    EXPECT_FALSE(panel->table->OpenDictionary(missing));
    EXPECT_EQ(grid->GetNumberRows(), 90);
    EXPECT_EQ(grid->GetDefaultRowSize(), 20);
    EXPECT_EQ(panel->Shown().RowBar()->GetRange(), 89 + panel->Shown().RowBar()->GetThumbSize());
}

// Rows 20 pixels high, brought to the top by typing, arrows and pages, on
// rows whose top edge lies 5 or 10 pixels past a multiple of 15 in the
// grid: the top row's background starts at the grid's very first pixel.
TEST_F(RowWindowTest, TheRowBroughtToTheTopStandsExactlyAtTheTopEdge)
{
    Open(1000, false);
    const wxColour grey(192, 192, 192);
    const wxColour plain = panel->grid->GetDefaultCellBackgroundColour();
    auto check = [&](const char *what) {
        ASSERT_TRUE(ShowsTheLines()) << what;
        const int at = panel->grid->GridRow(panel->topRow);
        EXPECT_NE(panel->grid->CellToRect(at, 0).y % 15, 0) << what << ": a row today's steps would place";
        ASSERT_TRUE(PumpUntil([&] {
            const std::vector<wxColour> px = TopPixels(panel->grid, 1);
            return !px.empty() && px[0] == (panel->topRow % 2 ? grey : plain);
        }))
            << what;
        // The row's own background down to its bottom grid line, then the
        // next row's.
        const int height = panel->grid->GetRowSize(at);
        ASSERT_LT(height, 60) << what;
        const std::vector<wxColour> px = TopPixels(panel->grid, height + 1);
        ASSERT_EQ(px.size(), size_t(height + 1));
        for (int y = 0; y < height - 1; ++y)
            EXPECT_EQ(px[size_t(y)].GetAsString(), (panel->topRow % 2 ? grey : plain).GetAsString()) << what << " y " << y;
        EXPECT_EQ(px[size_t(height)].GetAsString(), (panel->topRow % 2 ? plain : grey).GetAsString()) << what;
    };
    ASSERT_TRUE(Search(Headword(301), 301));
    check("typed");
    ASSERT_TRUE(Key(WXK_DOWN, 302));
    check("down");
    ASSERT_TRUE(Key(WXK_PAGEDOWN, 312));
    check("page down");
    ASSERT_TRUE(Key(WXK_PAGEUP, 302));
    check("page up");
    ASSERT_TRUE(Key(WXK_UP, 301));
    check("up");
}

// A million auto-sized rows, moved through by typing, arrows and pages, by
// clicking and dragging the scroll bar and by the mouse wheel, to both ends.
TEST_F(RowWindowTest, AMillionAutoSizedRowsShowTheFilesLinesHoweverTheTopRowMoves)
{
    const int n = 1000000;
    Open(n, true);
    ASSERT_EQ(panel->table->GetNumberRows(), n);
    EXPECT_LE(panel->grid->GetNumberRows(), 200);
    EXPECT_EQ(panel->Shown().RowBar()->GetRange(), n - 1 + panel->Shown().RowBar()->GetThumbSize());

    ASSERT_TRUE(Search(Headword(700001), 700001));
    ASSERT_TRUE(ShowsTheLines());
    // Row 700003 wraps: sized to its text, it is higher than the default.
    EXPECT_GT(panel->grid->GetRowSize(panel->grid->GridRow(700003)), 20);
    const struct {
        int key;
        int32_t row;
    } keys[] = {{WXK_DOWN, 700002}, {WXK_DOWN, 700003}, {WXK_PAGEDOWN, 700013}, {WXK_PAGEDOWN, 700023},
                {WXK_PAGEUP, 700013}, {WXK_UP, 700012}};
    for (const auto &k : keys) {
        ASSERT_TRUE(Key(k.key, k.row));
        ASSERT_TRUE(ShowsTheLines()) << "after key " << k.key;
    }

    // A click into the scroll bar's trough and a drag of its thumb to the
    // bottom: the top row goes with them, down to the last row.
    frame->Raise();
    const wxRect bar = panel->Shown().RowBar()->GetScreenRect();
    const int32_t before = panel->topRow;
    sim.MouseMove(bar.x + bar.width / 2, bar.y + bar.height / 5);
    PumpEvents(50);
    sim.MouseClick();
    ASSERT_TRUE(PumpUntil([&] { return panel->topRow != before; }));
    PumpEvents(100);
    EXPECT_LT(panel->topRow, before);
    ASSERT_TRUE(ShowsTheLines()) << "after a click at the bar's upper part";
    const int32_t clicked = panel->topRow;

    sim.MouseMove(bar.x + bar.width / 2, bar.y + bar.height / 5);
    PumpEvents(50);
    sim.MouseDown();
    PumpEvents(50);
    for (int y = bar.height / 5; y <= bar.height + 40; y += 20) {
        sim.MouseMove(bar.x + bar.width / 2, bar.y + y);
        PumpEvents(20);
        if (panel->topRow != clicked) {
            EXPECT_TRUE(ShowsTheLines()) << "dragging at " << y;
        }
    }
    sim.MouseUp();
    ASSERT_TRUE(PumpUntil([&] { return panel->topRow == n - 1; })) << "top row " << panel->topRow;
    ASSERT_TRUE(ShowsTheLines()) << "at the end";
    // The last row sits at the grid's bottom.
    const int last = panel->grid->GridRow(n - 1);
    ASSERT_GE(last, 0);
    int viewX = 0, viewY = 0;
    panel->grid->GetViewStart(&viewX, &viewY);
    EXPECT_EQ(panel->grid->CellToRect(last, 0).y + panel->grid->GetRowSize(last) - viewY,
              panel->grid->GetGridWindow()->GetClientSize().y);

    // The wheel: three rows a notch, stopped at the ends.
    auto wheel = [&](int notches) {
        wxMouseEvent turn(wxEVT_MOUSEWHEEL);
        turn.m_wheelRotation = notches * 120;
        turn.m_wheelDelta = 120;
        turn.m_linesPerAction = 3;
        turn.m_wheelAxis = wxMOUSE_WHEEL_VERTICAL;
        panel->grid->GetGridWindow()->GetEventHandler()->ProcessEvent(turn);
    };
    wheel(2);
    EXPECT_EQ(panel->topRow, n - 7);
    ASSERT_TRUE(ShowsTheLines()) << "after the wheel";
    wheel(-5);
    EXPECT_EQ(panel->topRow, n - 1);

    ASSERT_TRUE(Search(Headword(0), 0));
    ASSERT_TRUE(ShowsTheLines()) << "at the start";
    ASSERT_TRUE(Key(WXK_PAGEDOWN, 10));
    ASSERT_TRUE(ShowsTheLines()) << "a page from the start";
}

// Row looks follow the table row, not the grid row, as the window
// moves by one row; and the window gives back the heights rows were sized to.
TEST_F(RowWindowTest, ColoursAndSizedHeightsGoWithTheTableRow)
{
    Open(1000, true);
    ASSERT_TRUE(Search(Headword(500), 500));
    const wxColour grey(192, 192, 192);
    const int sized = panel->grid->GetRowSize(panel->grid->GridRow(507));
    EXPECT_GT(sized, 20);
    for (int32_t top : {501, 502, 503}) {
        ASSERT_TRUE(Key(WXK_DOWN, top));
        for (int32_t row = top; row < top + 5; ++row) {
            const int at = panel->grid->GridRow(row);
            ASSERT_GE(at, 0);
            EXPECT_EQ(panel->grid->GetCellBackgroundColour(at, 1) == grey, row % 2 == 1) << "row " << row;
        }
        EXPECT_EQ(panel->grid->GetRowSize(panel->grid->GridRow(507)), sized) << "top " << top;
    }
    // Far away and back: the row keeps the height it was sized to.
    ASSERT_TRUE(Search(Headword(900), 900));
    ASSERT_TRUE(Search(Headword(500), 500));
    EXPECT_EQ(panel->grid->GetRowSize(panel->grid->GridRow(507)), sized);
    ASSERT_TRUE(ShowsTheLines());
}

// Auto-sized rows show the whole of their text and no blank line below it,
// read from the screen: at the first width, after the window is made
// narrower and wider, and after the column border is dragged.
TEST_F(RowWindowTest, AutoSizedRowsShowAllTheirTextAtEveryWidth)
{
    const char *words[] = {"Zusammenarbeit", "Kooperation", "Bombardement", "astronomisch", "Hund", "Welpe",
                           "Stellung",       "Ordnung",     "Wissenschaft", "Gesellschaft", "in", "der"};
    const int kinds = int(sizeof words / sizeof *words);
    // Translations of 1 to 20 words, each ending as a Ding line does.
    std::vector<std::string> text;
    for (int i = 0; i < 60; ++i) {
        std::string translation;
        for (int j = 0; j <= i % 20; ++j)
            translation += std::string(words[(i * 5 + j) % kinds]) + " ";
        text.push_back(Headword(i) + "\t" + translation + "{f} [adm.]");
    }
    Open(text, true);
    ASSERT_TRUE(Search(Headword(0), 0));
    int lineHeight = 0;
    {
        wxClientDC dc(panel->grid->GetGridWindow());
        dc.SetFont(panel->grid->GetDefaultCellFont());
        lineHeight = dc.GetCharHeight();
    }
    QuilloGrid *grid = panel->grid;
    // Every row wholly in view: its text cell's last line of ink stands
    // clear of the cell's bottom edge, by less than a blank line.
    auto check = [&](const std::string &what) {
        grid->Refresh();
        grid->Update();
        PumpEvents(30);
        wxWindow *cells = grid->GetGridWindow();
        const int visibleH = cells->GetClientSize().y;
        int checked = 0;
        for (int r = 0; r < grid->GetNumberRows(); ++r) {
            const wxRect cell = grid->CellToRect(r, 1);
            const wxPoint top = grid->CalcScrolledPosition(cell.GetPosition());
            if (top.y < 0 || top.y + cell.height > visibleH)
                continue;
            // Inside the grid lines at the right and bottom.
            const wxRect inside(cells->ClientToScreen(top), wxSize(cell.width - 1, cell.height - 1));
            const int ink = LowestInk(inside);
            const int32_t row = grid->FirstTableRow() + r;
            ASSERT_GE(ink, 0) << what << ": row " << row;
            EXPECT_LT(ink, inside.height - 3) << what << ": row " << row << " cut (" << ink << " of " << inside.height << "), " << lines[size_t(row)];
            EXPECT_LT(inside.height - ink, lineHeight + 8)
                << what << ": row " << row << " has a blank line (" << ink << " of " << inside.height << "), "
                << lines[size_t(row)];
            checked++;
        }
        EXPECT_GE(checked, 1) << what;
    };
    const struct {
        int width;
        const char *what;
    } widths[] = {{400, "first width"}, {330, "narrower"}, {560, "wider"}};
    for (const auto &w : widths) {
        frame->SetClientSize(w.width, 300);
        ASSERT_TRUE(PumpUntil([&] { return panel->GetClientSize().x == w.width; }));
        PumpEvents(50);
        check(std::string(w.what) + " at the top row " + std::to_string(panel->topRow));
        for (int32_t top = 0; top < 20; ++top) {
            panel->Shown().ShowRowAtTop(top);
            RunIdleTime();
            check(std::string(w.what) + " at the top row " + std::to_string(top));
        }
    }
    // A drag of the column border is a narrower text column.
    wxGridSizeEvent drag(grid->GetId(), wxEVT_GRID_COL_SIZE, grid, 0, 160, 5);
    grid->GetEventHandler()->ProcessEvent(drag);
    ASSERT_EQ(grid->GetColSize(0), 160);
    check("dragged");
}
