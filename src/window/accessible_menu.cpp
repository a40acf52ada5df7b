/*
 * Gives a prepared menu its own branch of the accessibility tree and sends the focus events when
 * it opens. prepare() installs menuFactory and marks the menu with a property; when Qt next looks
 * up that menu's interface, the factory finds the mark and builds an AccessibleMenu. That object
 * registers a PopupWindow as its parent and makes a MenuItem for an action the first time one is
 * asked for. The objects find each other through QAccessible's cache instead of keeping pointers
 * to one another, so an interface has to be registered there before a neighbour can reach it.
 */
#include "window/accessible_menu.h"

#include "platform/listview/accessible_leaf.h"

#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QStyle>
#include <QTimer>

namespace {
// Marks the menus that answer as below.
const char *const kPrepared = "tobrinAccessibleMenu";

// A menu item's text without its mnemonic marks ("&Datei" is "Datei",
// "&&" an ampersand).
QString withoutMnemonic(QString text)
{
    // Removing at i moves the next character into i, and ++i then steps over it: "A&&B" becomes
    // "A&B" at i = 1, and the loop goes on at 2 with the B. The size is read again each round
    // because the text shrinks.
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] == u'&')
            text.remove(i, 1);  // the character after it stays, an '&' too
    return text;
}

// An item of the menu: what Qt's own menu items tell, with the menu below
// as its parent.
class MenuItem : public AccessibleLeaf, public QAccessibleActionInterface {
public:
    MenuItem(QMenu *menu, QAction *action) : menu_(menu), action_(action) {}

    // Both pointers are guarded and turn null when the menu or the action is destroyed, while a
    // client may still hold this item; the methods that use both test this first.
    bool isValid() const override { return menu_ && action_; }
    QObject *object() const override { return action_; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(menu_); }

    QAccessible::Role role() const override
    {
        return action_ && action_->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
    }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        if (t == QAccessible::Name)
            return withoutMnemonic(action_->text());
        if (t == QAccessible::Accelerator)
            return action_->shortcut().toString();
        return {};
    }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        // actionGeometry() counts from the menu's corner, but accessibility wants screen
        // coordinates: an item at (0, 24) in a menu at (300, 200) is told at (300, 224).
        return menu_->actionGeometry(action_).translated(menu_->mapToGlobal(QPoint(0, 0)));
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid())
            return s;
        s.invisible = !menu_->isVisible() || !action_->isVisible();
        s.focused = menu_->activeAction() == action_;
        s.hotTracked = menu_->style()->styleHint(QStyle::SH_Menu_MouseTracking, nullptr, menu_);
        s.disabled = action_->isSeparator() || !action_->isEnabled();
        s.checkable = action_->isCheckable();
        s.checked = action_->isChecked();
        return s;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast matters: the action interface is a second base at another address than the
        // object itself, and the caller turns the void pointer straight back into that base.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    // QAccessibleActionInterface
    QStringList actionNames() const override
    {
        return isValid() && !action_->isSeparator() ? QStringList{pressAction()} : QStringList{};
    }
    void doAction(const QString &name) override
    {
        // The name has to be the one actionNames() hands out. A disabled action is left alone, as
        // it would be for a click.
        if (name == pressAction() && isValid() && action_->isEnabled())
            action_->trigger();
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<QMenu> menu_;
    QPointer<QAction> action_;
};

// The window the menu is shown in, as the other toolkits show a popup:
// a top-level object of its own, without a name, holding only the menu.
class PopupWindow : public QAccessibleInterface {
public:
    explicit PopupWindow(QMenu *menu) : menu_(menu) {}

    bool isValid() const override { return menu_; }
    // With no QObject behind it, this object cannot be found or dropped by the cache through one;
    // it is reached by its id, and AccessibleMenu ends its life.
    QObject *object() const override { return nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(qApp); }
    QAccessibleInterface *child(int index) const override
    {
        return index == 0 && menu_ ? QAccessible::queryAccessibleInterface(menu_) : nullptr;
    }
    int childCount() const override { return menu_ ? 1 : 0; }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child && menu_ && child->object() == menu_ ? 0 : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        return rect().contains(x, y) ? child(0) : nullptr;
    }
    void setText(QAccessible::Text, const QString &) override {}
    QString text(QAccessible::Text) const override { return {}; }
    QAccessible::Role role() const override { return QAccessible::Window; }
    // A popup is a top-level widget, so its geometry is already in screen coordinates, as
    // childAt() needs.
    QRect rect() const override { return menu_ ? menu_->geometry() : QRect(); }

    // Active while it shows: a popup holds the keyboard.
    QAccessible::State state() const override
    {
        QAccessible::State s;
        const bool shown = menu_ && menu_->isVisible();
        s.invisible = !shown;
        s.active = shown;
        return s;
    }

private:
    QPointer<QMenu> menu_;
};

// The menu itself: Qt's popup menu, its items as above, in its popup
// window.
class AccessibleMenu : public QAccessibleWidget {
public:
    explicit AccessibleMenu(QMenu *menu)
        : QAccessibleWidget(menu, QAccessible::PopupMenu),
          windowId_(QAccessible::registerAccessibleInterface(new PopupWindow(menu)))
    {
    }
    // Registering gave the popup window to Qt's cache, so it is deleted through its id and not
    // with delete.
    ~AccessibleMenu() override { QAccessible::deleteAccessibleInterface(windowId_); }

    QAccessibleInterface *parent() const override { return QAccessible::accessibleInterface(windowId_); }
    int childCount() const override { return int(menu()->actions().size()); }
    QAccessibleInterface *child(int index) const override
    {
        // Hidden actions and separators count too. childCount(), indexOfChild() and tellOpened()
        // number by the same list, so an index from one fits the others: in Open, separator,
        // Delete, the last is 2.
        const QList<QAction *> actions = menu()->actions();
        return index >= 0 && index < actions.size() ? item(actions[index]) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // A child that stands for something other than an action casts to null, which is not in
        // the list, and gives -1.
        return child ? int(menu()->actions().indexOf(qobject_cast<QAction *>(child->object()))) : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        QAction *action = menu()->actionAt(menu()->mapFromGlobal(QPoint(x, y)));
        return action && !action->isSeparator() ? item(action) : nullptr;
    }
    QString text(QAccessible::Text t) const override
    {
        const QString own = QAccessibleWidget::text(t);
        return own.isEmpty() && t == QAccessible::Name ? menu()->windowTitle() : own;
    }

private:
    QMenu *menu() const { return static_cast<QMenu *>(widget()); }

    // One object for each action, as long as the action lives (Qt's cache
    // forgets it with the action).
    QAccessibleInterface *item(QAction *action) const
    {
        if (QAccessibleInterface *known = QAccessible::queryAccessibleInterface(action))
            return known;
        auto *made = new MenuItem(menu(), action);
        // From here the cache owns the item and finds it by its action, which is what the query
        // above relies on the next time.
        QAccessible::registerAccessibleInterface(made);
        return made;
    }

    QAccessible::Id windowId_;
};

QAccessibleInterface *menuFactory(const QString &className, QObject *object)
{
    // Null lets Qt go on to its other factories, so a menu without the mark keeps Qt's own
    // interface.
    if (className == QLatin1String("QMenu") && object->property(kPrepared).toBool())
        return new AccessibleMenu(static_cast<QMenu *>(object));
    return nullptr;
}

// A child of -1 means the menu itself; from 0 on it is an index into the menu's actions.
void tellFocus(QMenu &menu, int child)
{
    QAccessibleEvent event(&menu, QAccessible::Focus);
    event.setChild(child);
    QAccessible::updateAccessibility(&event);
}
}

void MenuAccessibility::prepare(QMenu &menu)
{
    static const bool installed = [] {
        QAccessible::installFactory(menuFactory);
        return true;
    }();
    Q_UNUSED(installed);
    // The mark must be set before anything asks for the menu's interface: Qt caches the first one
    // it makes, and a later mark would change nothing.
    menu.setProperty(kPrepared, true);
}

void MenuAccessibility::tellOpened(QMenu &menu)
{
    if (!QAccessible::isActive())
        return;
    tellFocus(menu, -1);
    // A user who moved on meanwhile has heard the item the menu told itself.
    QTimer::singleShot(kItemAfterMenu, &menu, [menu = &menu, first = QPointer<QAction>(menu.activeAction())] {
        // The menu is the timer's context object, so its destruction cancels the call and the
        // plain pointer holds. The action can go separately and is guarded. Its index is looked up
        // only now, since the list may have changed during the wait.
        if (menu->isVisible() && first && menu->activeAction() == first)
            tellFocus(*menu, int(menu->actions().indexOf(first)));
    });
}
