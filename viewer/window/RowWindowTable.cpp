/*
 * Moves the window over the table's rows and tells the grid the difference in row count as rows
 * added or removed at the end.
 */
#include "RowWindowTable.h"

void RowWindowTable::SetWindow(int32_t first, int32_t count, bool tellAlways)
{
    first_ = first;
    const int32_t old = count_;
    count_ = count;
    wxGrid *grid = GetView();
    if (!grid || (old == count && !tellAlways))
        return;
    if (count > old) {
        wxGridTableMessage msg(this, wxGRIDTABLE_NOTIFY_ROWS_APPENDED, count - old, -1);
        grid->ProcessTableMessage(msg);
    } else {
        // Going from 50 rows to 30 deletes 20 at position 30.
        wxGridTableMessage msg(this, wxGRIDTABLE_NOTIFY_ROWS_DELETED, count, old - count);
        grid->ProcessTableMessage(msg);
    }
}
