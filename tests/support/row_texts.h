#pragma once

#include "base/columns.h"
#include "list/download_list.h"

#include <QStringList>

// A cell's text as the user sees it; the URL column is the row's own text.
inline QString cellText(const DownloadList &list, RowId row, int column)
{
    return column == ColURL ? list.Text(row) : list.SubItem(row, column);
}

// All seven texts of the row at `position`, for comparing a row as the user
// sees it.
inline QStringList rowTexts(const DownloadList &list, int position)
{
    QStringList all;
    const RowId row = list.Item(position);
    for (int column = 0; column < kColumnCount; ++column)
        all << cellText(list, row, column);
    return all;
}
