#include "window/app_info.h"
#include "window/program_icon.h"
#include "window/varkel.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(AppInfo::Name);
    QApplication::setApplicationVersion(AppInfo::Version);
    QApplication::setOrganizationName(AppInfo::Maker);
    QGuiApplication::setDesktopFileName(AppInfo::DesktopId);
    QApplication::setWindowIcon(programIcon());

    Varkel window;
    window.show();
    return app.exec();
}
