#include "window/qt_texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

bool installQtGermanTexts(QCoreApplication &app)
{
    // The window is German whatever the user's locale, so these are too.
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        || !QCoreApplication::installTranslator(translator.get()))
        return false;
    translator.release()->setParent(&app);  // it lives as long as the application
    return true;
}
