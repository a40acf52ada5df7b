/*
 * Gathers from a finished answer what a request for the rest must quote, and the first reason that
 * applies why none can be made.
 */
#include "transfer/continuation.h"

namespace {
// A missing header and a blank one both come out empty.
QByteArray field(InternetTransfer &inet, const QString &name)
{
    return inet.GetHeader(name).value_or(QString()).trimmed().toLatin1();
}
}

Continuation Continuation::of(InternetTransfer &inet, qint64 size)
{
    Continuation continuation;
    RangeRequest &request = continuation.request;
    // A weak ETag says only that two answers are alike, not byte for byte
    // the same: it may not ask for a part.
    const QByteArray etag = field(inet, QStringLiteral("ETag"));
    // An ETag such as W/"a1" leaves the field empty, so only Last-Modified can then identify the
    // file.
    if (!etag.isEmpty() && !etag.startsWith("W/"))
        request.etag = etag;
    request.lastModified = field(inet, QStringLiteral("Last-Modified"));
    request.total = size;
    request.scheme = inet.ResponseScheme();
    // Only an explicit "none" refuses; an absent header does not. The request is filled in even
    // when refusal is set.
    if (field(inet, QStringLiteral("Accept-Ranges")).toLower() == "none")
        continuation.refusal = QStringLiteral("Der Server gibt keine Teile dieser Datei heraus (Accept-Ranges: none)");
    else if (request.etag.isEmpty() && request.lastModified.isEmpty())
        continuation.refusal = QStringLiteral("Der Server hat die Datei nicht gekennzeichnet (weder ETag noch "
                                              "Last-Modified), so ließe sich nicht prüfen, ob der Rest zu ihr gehört");
    else if (size <= 0)
        continuation.refusal = QStringLiteral("Der Server hat die Länge der Datei nicht genannt");
    return continuation;
}
