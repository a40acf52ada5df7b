#pragma once

#include <QString>
#include <optional>

// The status text that each reported state writes into the row; nullopt
// where the state leaves the status as it is.
std::optional<QString> statusTextFor(int state);

namespace StatusText {
inline const QString Receiving = QStringLiteral("Empfangen");
inline const QString Done = QStringLiteral("Fertig");
inline const QString Disconnected = QStringLiteral("Abgebrochen");
inline const QString ReceiveError = QStringLiteral("Fehler bei Empfang");
// A continued download that receives the whole file again, and why.
inline QString startedAnew(const QString &why)
{
    return Receiving + QStringLiteral(", von vorn: ") + why;
}
}
