#pragma once

#include "base/failure.h"
#include "base/foreign_text.h"
#include "base/os_errors.h"

#include <QString>

// A failure of the output file, named in the report as the row's user
// reads it: "Datei „name“: cause". The name comes from the URL and is
// quoted as every text from outside is.
inline Failure fileFailure(const QString &name, const QString &cause)
{
    return Failure(QStringLiteral("Datei „%1“: %2").arg(foreignText(name), cause));
}

inline Failure fileFailure(const QString &name, int error)
{
    return fileFailure(name, describeOsError(error));
}
