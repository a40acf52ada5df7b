#pragma once

#include "platform/listview/cell_delegate.h"

class ListView;

// The list's cells, and the in-place editor of the URL cell: a framed line
// edit that keeps whatever is typed or pasted, however long, and that a
// screen reader names as it takes the focus. The edited URL goes to the
// list view, which reports the end of the edit before it stores the text.
class UrlEditDelegate : public CellDelegate {
    Q_OBJECT
public:
    explicit UrlEditDelegate(ListView *view);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    ListView *list_;
};
