#pragma once

#include "platform/curl/curl_response_head.h"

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
