#pragma once

#include "transfer/internet_transfer.h"

#include <QByteArray>
#include <QString>
#include <curl/curl.h>
#include <memory>
#include <optional>

// libcurl's side of a request for the rest of a body (RangeRequest): what it
// is asked with, and the overlap that its answer must repeat byte for byte
// before any of the rest is handed out. Its head is judged in
// final_response.h.

struct CurlSlistDeleter {
    void operator()(curl_slist *list) const noexcept { curl_slist_free_all(list); }
};
using CurlSlist = std::unique_ptr<curl_slist, CurlSlistDeleter>;

// Range and If-Range for `range` (a request of the whole file asks with
// neither); `headers` keeps the header list for as long as the request runs.
CURLcode setUpRange(CURL *easy, const std::optional<RangeRequest> &range, CurlSlist &headers);

// The first bytes of the rest's body, compared with the overlap that the
// file has already.
class OverlapCheck {
public:
    void begin(QByteArray overlap)
    {
        overlap_ = std::move(overlap);
        checked_ = 0;
    }
    bool pending() const { return checked_ < overlap_.size(); }
    // Takes from the front of `data` what belongs to the overlap; false
    // when it differs from what the file has.
    bool take(const char *&data, size_t &size);

    // Why the rest is not taken when the overlap differs.
    static QString fileChanged();

private:
    QByteArray overlap_;
    qsizetype checked_ = 0;
};
