#include "window/app_info.h"
#include "window/dbus_desktop_shell.h"
#include "window/qt_texts.h"
#include "window/start_folder.h"
#include "window/varkel.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(AppInfo::Name);
    QApplication::setApplicationVersion(AppInfo::Version);
    QApplication::setOrganizationName(AppInfo::Maker);
    QGuiApplication::setDesktopFileName(AppInfo::DesktopId);
    // Before anything that could open a file.
    StartFolder::enter(QCoreApplication::arguments());
    installQtGermanTexts(app);

    Varkel window;
    window.setShell(std::make_unique<DBusDesktopShell>());
    // The window has the program's icon; the message boxes get it too.
    QApplication::setWindowIcon(window.windowIcon());
    window.show();
    return app.exec();
}
