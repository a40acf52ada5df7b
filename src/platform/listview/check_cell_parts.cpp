/*
 * Splits one checkable cell into two registered accessible objects of the same class, told apart
 * by their index. Both ask the cell anew at each query, so they hold no copy that could grow
 * stale, but the cell pointer must stay good as long as they do. The registry owns the objects;
 * the wrapper keeps their ids, stored by index, and deletes them with itself.
 */
#include "platform/listview/check_cell_parts.h"

namespace {
class CellPart : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    CellPart(QAccessibleInterface *cell, int index) : cell_(cell), index_(index) {}

    bool isValid() const override { return cell_->isValid(); }
    QObject *object() const override { return nullptr; }
    QAccessibleInterface *parent() const override { return cell_; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override { return cell_->rect(); }

    QAccessible::Role role() const override
    {
        return box() ? QAccessible::CheckBox : QAccessible::StaticText;
    }
    QString text(QAccessible::Text t) const override
    {
        // The box stays nameless, so the cell's text is found once, on the text part.
        return box() || t != QAccessible::Name ? QString() : cell_->text(t);
    }
    QAccessible::State state() const override
    {
        const QAccessible::State cell = cell_->state();
        QAccessible::State state;
        state.invisible = cell.invisible;
        if (box()) {
            state.checkable = cell.checkable;
            state.checked = cell.checked;
        } else {
            state.readOnly = true;
        }
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The action methods below use `cellActions()` without a null check and rely on this test:
        // the interface is handed out only for the box, and only while the cell offers actions.
        // The cast matters because the result is a `void *`: the action interface is the second
        // base, so its address differs from plain `this`.
        return type == QAccessible::ActionInterface && box() && cellActions()
            ? static_cast<QAccessibleActionInterface *>(this)
            : nullptr;
    }

    // The box does what the cell does.
    QStringList actionNames() const override { return cellActions()->actionNames(); }
    QString localizedActionName(const QString &name) const override
    {
        return cellActions()->localizedActionName(name);
    }
    QString localizedActionDescription(const QString &name) const override
    {
        return cellActions()->localizedActionDescription(name);
    }
    QStringList keyBindingsForAction(const QString &name) const override
    {
        return cellActions()->keyBindingsForAction(name);
    }
    void doAction(const QString &name) override { cellActions()->doAction(name); }

private:
    bool box() const { return index_ == CheckCellParts::kBox; }
    QAccessibleActionInterface *cellActions() const { return cell_->actionInterface(); }

    QAccessibleInterface *cell_;
    int index_;
};
}

CheckCellParts::CheckCellParts(QAccessibleInterface *cell)
{
    for (int index = 0; index < kCount; ++index)
        ids_[size_t(index)] = QAccessible::registerAccessibleInterface(new CellPart(cell, index));
}

CheckCellParts::~CheckCellParts()
{
    for (const QAccessible::Id id : ids_)
        QAccessible::deleteAccessibleInterface(id);
}

QAccessibleInterface *CheckCellParts::part(int index) const
{
    return index >= 0 && index < kCount ? QAccessible::accessibleInterface(ids_[size_t(index)]) : nullptr;
}

int CheckCellParts::indexOf(const QAccessibleInterface *object) const
{
    // Compares by identity with the registered objects. A null `object` is ruled out first, as it
    // would equal a failed lookup.
    for (int index = 0; index < kCount; ++index)
        if (object && QAccessible::accessibleInterface(ids_[size_t(index)]) == object)
            return index;
    return -1;
}

void CheckCellParts::tellChecked() const
{
    // The event's state marks which flags changed, not their new values, so `checked` is set for
    // unticking too; the listener reads the current value from the box's `state()`.
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(part(kBox), changed);
    QAccessible::updateAccessibility(&event);
}
