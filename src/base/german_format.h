#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>

// Numbers, sizes, rates and durations as a German-speaking user reads them,
// whatever the machine's locale: decimal comma, a dot between thousands,
// decimal units (1 kB = 1000 bytes). The list paints these, and whatever
// tells the user of a download in words (a tool tip, the desktop, a screen
// reader) says them the same way.
namespace GermanFormat {
// A whole number: "40.000".
QString count(qint64 value);
// A size: "512 Byte", "1,2 kB", "12,3 MB", "123 GB"; one decimal below 100
// of a unit, none from there on.
QString bytes(qint64 value);
// A rate in bytes per second: "85,3 MB/s".
QString rate(qint64 bytesPerSecond);
// The same rate for a narrow column, from the longest form to the shortest:
// "85,3 MB/s", "85 M/s", "85M/s"; the short ones with one decimal only
// below 10 of a unit ("2,0 M/s") and the unit's letter ("512 B/s").
QStringList rateForms(qint64 bytesPerSecond);
// A share from 0 to 1 in whole percent, rounded down so that only what is
// complete shows "100 %": "30 %".
QString percent(double share);
// A duration, rounded up to whole seconds: "33 s", "4 min 10 s", "12 min",
// "1 h 5 min", "2 d 3 h".
QString duration(qint64 seconds);
// How far a download is: "1,2 GB von 4,0 GB (30 %) · 85,3 MB/s · noch
// etwa 33 s". `size` 0 means unknown: then what was received and the rate.
// The rate is left out when not known, the time left unless `running`
// with a known size and rate.
QString transferProgress(qint64 received, qint64 size, std::optional<qint64> bytesPerSecond, bool running);
}
