#include "window/accessible_window.h"

#include "window/download_announcer.h"
#include "window/varkel.h"

#include <QAccessibleWidget>
#include <QApplication>

namespace {
// The window's widgets, then the download announcer's objects.
class AccessibleWindow : public QAccessibleWidget {
public:
    explicit AccessibleWindow(Varkel *window) : QAccessibleWidget(window, QAccessible::Window) {}

    // Not active while one of its popups (a context menu) holds the
    // keyboard: the popup is the active window then, as on the rest of the
    // desktop. Qt tells the window's activation anew when a popup takes the
    // keyboard, and a screen reader would otherwise say the window over the
    // menu that just opened.
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (QApplication::activePopupWidget())
            state.active = false;
        return state;
    }

    int childCount() const override { return QAccessibleWidget::childCount() + int(announced().size()); }

    QAccessibleInterface *child(int index) const override
    {
        const int own = QAccessibleWidget::childCount();
        if (index < own)
            return QAccessibleWidget::child(index);
        const QList<QAccessibleInterface *> objects = announced();
        // With three widgets, index 3 is the progress bar, 4 the notification, and 5 gives null.
        return index - own < objects.size() ? objects[index - own] : nullptr;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // The announcer's objects are looked for first, because the base class finds only widgets.
        const qsizetype announcedAt = announced().indexOf(child);
        if (announcedAt >= 0)
            return QAccessibleWidget::childCount() + int(announcedAt);
        return QAccessibleWidget::indexOfChild(child);
    }

private:
    QList<QAccessibleInterface *> announced() const
    {
        const auto *window = static_cast<const Varkel *>(widget());
        if (!window)
            return {};
        const DownloadAnnouncer &announcer = window->announcer();
        return {announcer.statusBar(), announcer.notification()};
    }
};

QAccessibleInterface *windowFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("Varkel"))
        if (auto *window = qobject_cast<Varkel *>(object))
            return new AccessibleWindow(window);
    // Null lets Qt go on to its other factories.
    return nullptr;
}
}

void WindowAccessibility::install()
{
    static const bool installed = [] {
        QAccessible::installFactory(windowFactory);
        return true;
    }();
    Q_UNUSED(installed);
}
