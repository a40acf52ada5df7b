#pragma once

#include <QHeaderView>

// The list's column headers, as the tree view's own. They show no selection
// (sections are not highlighted), so a change of the selected rows leaves
// them alone: the tree view's header repaints every section at each one,
// since a selected row spans all columns, and the current row moves with
// every Down key.
class ListHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit ListHeader(QWidget *parent = nullptr);

protected:
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;
};
