#pragma once

class QCoreApplication;

// Qt's own texts (the text editors' context menu, the buttons of standard
// dialogs) in German, as the rest of the window. Qt's translations come from
// the system (Debian's qt6-translations-l10n); without them these texts stay
// English. True when they were loaded.
bool installQtGermanTexts(QCoreApplication &app);
