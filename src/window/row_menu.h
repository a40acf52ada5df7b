#pragma once

#include "base/messages.h"
#include "base/row_id.h"

#include <QObject>
#include <QPoint>
#include <QUrl>
#include <memory>

class DesktopShell;
class ListView;
class QMenu;
class Transfers;

// A row's context menu in the list: "Fortsetzen" for a download that broke
// off (disabled, its tool tip saying why, where it cannot be continued),
// "Datei öffnen" and "Ordner öffnen" for a finished download (its file, and
// the working folder it lies in, with the desktop's program for it),
// "Adresse kopieren" for every row. It and the menu of the list's empty
// space end in "Einfügen", the paste of Ctrl+V.
class RowMenu : public QObject {
    Q_OBJECT
public:
    RowMenu(ListView &list, Transfers &transfers, MessageSink &messages, QObject *parent = nullptr);

    // The desktop that opens files and folders; without one nothing opens.
    void setShell(DesktopShell *shell) { shell_ = shell; }
    // The menu for `row`, its actions bound to it, shown by popUp.
    std::unique_ptr<QMenu> menuFor(RowId row);
    // The menu of the list's empty space.
    std::unique_ptr<QMenu> listMenu();
    void popUp(RowId row, const QPoint &globalPos);

private:
    std::unique_ptr<QMenu> makeMenu();
    void addContinue(QMenu &menu, RowId row);
    void addPaste(QMenu &menu);
    void show(std::unique_ptr<QMenu> menu, const QPoint &globalPos);
    void open(const QUrl &url, const QString &what);

    ListView &list_;
    Transfers &transfers_;
    MessageSink &messages_;
    DesktopShell *shell_ = nullptr;
};
