#include "platform/listview/url_edit_delegate.h"

#include "platform/listview/list_view.h"
#include "platform/listview/url_line_edit.h"

#include <QAccessible>
#include <QEvent>
#include <QLineEdit>
#include <algorithm>
#include <limits>

namespace {
constexpr const char *kFilled = "tobrinEditorFilled";
constexpr const char *kFocused = "tobrinEditorFocused";
}

UrlEditDelegate::UrlEditDelegate(ListView *view) : CellDelegate(view), list_(view) {}

QWidget *UrlEditDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *line = new UrlLineEdit(parent);
    line->setAccessibleName(QStringLiteral("URL"));
    line->setFrame(true);  // shows where the cell is being edited, as line edits elsewhere do
    // A line edit cuts its text at 32767 characters by default, without a word.
    line->setMaxLength(std::numeric_limits<int>::max());
    return line;
}

void UrlEditDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                           const QModelIndex &index) const
{
    CellDelegate::updateEditorGeometry(editor, option, index);
    // The frame needs more height than a row has: the editor grows evenly
    // over the rows above and below rather than squeezing its text.
    QRect rect = editor->geometry();
    const int height = std::max(rect.height(), editor->sizeHint().height());
    rect.setTop(option.rect.center().y() - height / 2);
    rect.setHeight(height);
    editor->setGeometry(rect);
}

// The view refreshes open editors whenever their row changes, and the
// receive loop changes rows all the time: fill the editor only once, so
// that what the user is typing stays.
void UrlEditDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (editor->property(kFilled).toBool())
        return;
    CellDelegate::setEditorData(editor, index);
    editor->setProperty(kFilled, true);
}

void UrlEditDelegate::setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const
{
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        list_->commitLabelEdit(index, line->text());
}

// Making and filling the editor tells assistive technology of its text and
// caret before the editor has the focus. A screen reader takes those in
// late, when the editor is focused already, moves onto it without a word
// and then ignores its focus. So the editor that takes the focus is a new
// object to assistive technology: what was told before is of one that is
// gone by the time it is read.
bool UrlEditDelegate::eventFilter(QObject *object, QEvent *event)
{
    if (event->type() == QEvent::FocusIn && !object->property(kFocused).toBool()) {
        object->setProperty(kFocused, true);
        if (QAccessible::isActive())
            if (QAccessibleInterface *told = QAccessible::queryAccessibleInterface(object))
                QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(told));
    }
    return CellDelegate::eventFilter(object, event);
}
