#pragma once

#include "platform/curl/curl_response_head.h"
#include "transfer/internet_transfer.h"

#include <QString>
#include <curl/curl.h>
#include <optional>

// Whether a final success response may be handed out as the download, judged
// at the end of its head, before any of its body is kept. `curlLength` is the
// length libcurl checks the body against (CURLINFO_CONTENT_LENGTH_DOWNLOAD_T,
// -1 for none); the raw fields are looked at for what libcurl lets pass.
//
// nullopt: the answer stands for the whole file, and the head's
// Content-Length now holds exactly the checked length, or is gone when the
// body has none. Otherwise the report on why the answer is refused.
std::optional<QString> checkFinalResponse(ResponseHead &head, curl_off_t curlLength);

// What becomes of the answer to a request for the rest of a body, judged at
// the end of its head, before any of its body is kept.
struct RangeVerdict {
    enum class Kind {
        Rest,      // the rest of the same file, from the overlap on; its Content-Length now the checked length
        Whole,     // a success answer with the whole file (checked as any other then)
        AskAgain,  // no rest of the same file: the file is to be asked for whole
        Other,     // not a success answer: judged as any other
    };
    Kind kind = Kind::Other;
    QString why;  // for Whole and AskAgain
};
// `scheme` is the one the answer came over.
RangeVerdict judgeRangeAnswer(ResponseHead &head, curl_off_t curlLength, const RangeRequest &range,
                              const QByteArray &scheme);
