#pragma once
// Columns of the program's lists and trees that show their texts whole.

#include <QHeaderView>
#include <QTreeView>

// The column is as wide as its widest text, the heading's included, and
// follows the rows as they change; a list narrower than its columns
// scrolls sideways instead of cutting a text short.
inline void FitColumnToText(QTreeView *list, int column)
{
    QHeaderView *header = list->header();
    if (column == header->count() - 1)
        header->setStretchLastSection(false);
    header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
}
