#include "platform/curl/range_request.h"

#include <QByteArrayView>
#include <algorithm>

CURLcode setUpRange(CURL *easy, const std::optional<RangeRequest> &range, CurlSlist &headers)
{
    headers.reset();
    if (!range)
        return CURLE_OK;  // the handle is new: it asks for the whole file
    const QByteArray start = QByteArray::number(range->from - range->overlap.size()) + '-';
    // The server sends the part only if the file is still the one that the
    // validator names, and the whole file otherwise.
    const QByteArray validator = range->etag.isEmpty() ? range->lastModified : range->etag;
    headers.reset(curl_slist_append(nullptr, ("If-Range: " + validator).constData()));
    if (!headers)
        return CURLE_OUT_OF_MEMORY;
    const CURLcode results[] = {curl_easy_setopt(easy, CURLOPT_RANGE, start.constData()),
                                curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers.get())};
    return results[0] != CURLE_OK ? results[0] : results[1];
}

bool OverlapCheck::take(const char *&data, size_t &size)
{
    const qsizetype n = std::min(qsizetype(size), overlap_.size() - checked_);
    if (QByteArrayView(data, n) != QByteArrayView(overlap_).sliced(checked_, n))
        return false;
    checked_ += n;
    data += n;
    size -= size_t(n);
    return true;
}

QString OverlapCheck::fileChanged()
{
    return QStringLiteral("Die Datei auf dem Server hat sich geändert: das zuletzt Geladene stimmt nicht mehr mit "
                          "ihr überein");
}
