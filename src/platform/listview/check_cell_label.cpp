/*
 * Puts one extra object into Qt's accessibility registry, which owns it; the wrapper keeps only
 * its id and reaches or deletes the object through that. The object stores no text or state: each
 * query is answered from the cell or the text function, so only a name change has to be announced.
 */
#include "platform/listview/check_cell_label.h"

#include "platform/listview/accessible_leaf.h"

namespace {
class CellLabel : public AccessibleLeaf {
public:
    CellLabel(QAccessibleInterface *cell, std::function<QString()> text) : cell_(cell), text_(std::move(text)) {}

    bool isValid() const override { return cell_->isValid(); }
    // Its parent's child it is not: a screen reader would read it as the
    // cell's content after the label (see the header).
    QAccessibleInterface *parent() const override { return cell_; }
    QRect rect() const override { return cell_->rect(); }
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QString text(QAccessible::Text t) const override
    {
        // Validity is tested first, so the text function is not called for a cell that has gone;
        // kinds of text other than the name come back empty.
        return t == QAccessible::Name && isValid() ? text_() : QString();
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invisible = cell_->state().invisible;
        state.readOnly = true;
        return state;
    }
    QList<QPair<QAccessibleInterface *, QAccessible::Relation>> relations(QAccessible::Relation match) const override
    {
        // `match` is a set of flags. The pair says that the cell is the one labelled, by this
        // object.
        if (!(match & QAccessible::Labelled))
            return {};
        return {{cell_, QAccessible::Labelled}};
    }

private:
    QAccessibleInterface *cell_;
    std::function<QString()> text_;
};
}

CheckCellLabel::CheckCellLabel(QAccessibleInterface *cell, std::function<QString()> text)
    : id_(QAccessible::registerAccessibleInterface(new CellLabel(cell, std::move(text))))
{
}

CheckCellLabel::~CheckCellLabel()
{
    QAccessible::deleteAccessibleInterface(id_);
}

QAccessibleInterface *CheckCellLabel::label() const
{
    return QAccessible::accessibleInterface(id_);
}

void CheckCellLabel::tellNameChanged() const
{
    QAccessibleEvent event(label(), QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}
