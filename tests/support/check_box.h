#pragma once

#include "platform/listview/list_view.h"

// Ticks or unticks the row's check box as a click on it does: the model
// takes the write for the user's and the list reports the change.
inline void clickCheckBox(ListView &list, RowId row, bool checked)
{
    RowModel &rows = list.rows();
    rows.setData(rows.index(list.Index(row) - 1, ColURL), checked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
}
