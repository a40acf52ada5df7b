#include "platform/curl/request_facts.h"

#include "platform/curl/curl_handles.h"

namespace {
QByteArray urlPart(CURLU *url, CURLUPart part, unsigned flags = 0)
{
    char *text = nullptr;
    if (curl_url_get(url, part, &text, flags) != CURLUE_OK)
        return {};
    const CurlString owned(text);
    return QByteArray(owned.get());
}
}

RequestFacts RequestFacts::of(CURL *easy, std::chrono::milliseconds timeout)
{
    RequestFacts facts;
    facts.timeout = timeout;
    if (!easy)
        return facts;
    curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &facts.osErrno);
    curl_easy_getinfo(easy, CURLINFO_REDIRECT_COUNT, &facts.redirects);
    curl_easy_getinfo(easy, CURLINFO_HTTP_CONNECTCODE, &facts.connectCode);
    curl_easy_getinfo(easy, CURLINFO_SIZE_DOWNLOAD_T, &facts.received);
    curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &facts.expected);
    char *effective = nullptr;
    curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective);
    if (effective) {
        const CurlUrl url(curl_url());
        if (url && curl_url_set(url.get(), CURLUPART_URL, effective, CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK) {
            facts.host = QString::fromUtf8(urlPart(url.get(), CURLUPART_HOST));
            facts.port = urlPart(url.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT).toLong();
            facts.scheme = urlPart(url.get(), CURLUPART_SCHEME).toLower();
        }
    }
    return facts;
}
