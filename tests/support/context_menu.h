#pragma once

#include "platform/listview/list_view.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QtTest>

// The ways a user opens the list's context menu, as a data column "how":
// a right click on a row, the menu key and Shift+F10 (on the current row).
inline void addContextMenuWays()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("right click") << "mouse";
    QTest::newRow("menu key") << "menu key";
    QTest::newRow("Shift+F10") << "shift+f10";
}

// Opens the list's context menu `how` (a right click on `position`, 1 the
// first row); it shows after the events are handled (see openMenu).
inline void requestContextMenu(ListView &list, const QString &how, int position)
{
    QWidget *viewport = list.viewport();
    if (how == "mouse") {
        const QPoint inRow = list.visualRect(list.model()->index(position - 1, ColStatus)).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, inRow, viewport->mapToGlobal(inRow));
        QCoreApplication::sendEvent(viewport, &event);
    } else if (how == "menu key") {
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5), list.mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(&list, &event);
    } else {
        QTest::keyClick(&list, Qt::Key_F10, Qt::ShiftModifier);
    }
}

// The context menu that is open, if one is.
inline QMenu *openMenu()
{
    return qobject_cast<QMenu *>(QApplication::activePopupWidget());
}
