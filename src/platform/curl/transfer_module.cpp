// The entry point of the transfer component built as a module of its own,
// which the window loads once it is up (see LoadedTransfer): libcurl and
// the libraries it brings then cost nothing at start-up.
#include "platform/curl/curl_transfer.h"

#include <new>

extern "C" Q_DECL_EXPORT InternetTransfer *tobrin_create_transfer(const char *userAgent) noexcept
{
    try {
        auto transfer = std::make_unique<CurlTransfer>();
        transfer->setUserAgent(userAgent);
        return transfer.release();
    } catch (...) {
        return nullptr;
    }
}
