/*
 * Derives a file name from a URL by text positions alone, searching backwards for slashes.
 */
#include "list/local_file_name.h"

#include "base/failure.h"

namespace {
constexpr int kShortNameLength = 11;  // names this short get their directory in front

// 1-based position of the last "/" among positions 1 to `end`; 0 when none.
int lastSlash(const QString &text, int end)
{
    // An `end` of 0 would pass -1, which Qt takes as the last character, so both callers rule it
    // out.
    return int(text.lastIndexOf(QLatin1Char('/'), qsizetype(end) - 1)) + 1;
}
}

QString LocalFileName(const QString &url)
{
    const int p = url.isEmpty() ? 0 : lastSlash(url, int(url.size()));
    if (p == 0)
        return url;
    if (p >= kMaxTextPosition)
        throw Failure::overflow(QStringLiteral("Die Adresse ist zu lang, um daraus einen Dateinamen zu bilden "
                                               "(ihr letzter „/“ steht an Position %1, möglich sind höchstens %2)")
                                    .arg(p)
                                    .arg(kMaxTextPosition - 1));
    const QString name = url.mid(p);
    if (name.size() > kShortNameLength)
        return name;
    const int q = p > 1 ? lastSlash(url, p - 1) : 0;
    if (q == 0)
        return name;
    // For "x/pub/a.zip", p is 6 and q is 2, giving "pub_a.zip"; with two adjacent slashes the
    // directory is empty and the name starts with "_".
    return url.mid(q, p - q - 1) + QLatin1Char('_') + name;
}
