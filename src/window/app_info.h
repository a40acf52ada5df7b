#pragma once

#include <QByteArray>
#include <QString>

// The program's name, version and maker as shown to users and the desktop.
namespace AppInfo {
inline const QString Name = QStringLiteral("Tobrin");
inline const QString Version = QStringLiteral(TOBRIN_VERSION_TEXT);
inline const QString Maker = QStringLiteral("Tobrin-Projekt");
inline const QString WebAddress = QStringLiteral("https://tobrin.example.org");
inline const QString Caption = QStringLiteral("Download Varkel");
inline const QString DesktopId = QStringLiteral("org.example.Tobrin");
inline const QByteArray UserAgent = (Name + QLatin1Char('/') + Version).toUtf8();
}
