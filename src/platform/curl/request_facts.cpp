#include "platform/curl/request_facts.h"

#include "platform/curl/curl_handles.h"

#include <QList>
#include <cstdlib>

namespace {
constexpr long kDefaultProxyPort = 1080;  // libcurl's, for a proxy named without one
constexpr long kDefaultHttpsProxyPort = 443;

QByteArray urlPart(CURLU *url, CURLUPart part, unsigned flags = 0)
{
    char *text = nullptr;
    if (curl_url_get(url, part, &text, flags) != CURLUE_OK)
        return {};
    const CurlString owned(text);
    return QByteArray(owned.get());
}

QByteArray environment(const QByteArray &name)
{
    const char *value = std::getenv(name.constData());
    return value ? QByteArray(value) : QByteArray();
}

// The proxy setting that libcurl reads for an address of this scheme, as it
// reads it: "<scheme>_proxy", its upper-case form except for http (which a
// web server's CGI environment can set), then "all_proxy" and "ALL_PROXY".
// An empty value is none.
void findProxy(RequestFacts &facts)
{
    QList<QByteArray> names{facts.scheme + "_proxy"};
    if (facts.scheme != "http")
        names << names.front().toUpper();
    names << "all_proxy" << "ALL_PROXY";
    for (const QByteArray &name : names) {
        const QByteArray value = environment(name);
        if (value.isNull())
            continue;
        if (value.isEmpty())
            return;
        facts.proxyVariable = name;
        facts.proxySetting = value;
        const CurlUrl url(curl_url());
        if (!url || curl_url_set(url.get(), CURLUPART_URL, value.constData(),
                                 CURLU_DEFAULT_SCHEME | CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
            return;
        facts.proxyScheme = urlPart(url.get(), CURLUPART_SCHEME).toLower();
        facts.proxyHost = QString::fromUtf8(urlPart(url.get(), CURLUPART_HOST));
        const QByteArray port = urlPart(url.get(), CURLUPART_PORT);
        facts.proxyPort = !port.isEmpty() ? port.toLong()
                          : urlPart(url.get(), CURLUPART_SCHEME).toLower() == "https" ? kDefaultHttpsProxyPort
                                                                                     : kDefaultProxyPort;
        return;
    }
}

QString withoutBrackets(QString host)
{
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    return host;
}

// Whether the connection last tried went to the proxy rather than to the
// server: libcurl connects to one or the other, so a port that only the
// proxy has decides, and where both have it, an address that only one has.
bool triedProxy(const RequestFacts &facts, const ConnectAttempt &attempt)
{
    if (facts.proxyHost.isEmpty() || attempt.port == 0 || attempt.port != facts.proxyPort)
        return false;
    if (attempt.port != facts.port)
        return true;
    return attempt.ip == withoutBrackets(facts.proxyHost) && attempt.ip != withoutBrackets(facts.host);
}
}

RequestFacts RequestFacts::of(CURL *easy, std::chrono::milliseconds timeout, const ConnectAttempt &attempt)
{
    RequestFacts facts;
    facts.timeout = timeout;
    if (!easy)
        return facts;
    curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &facts.osErrno);
    if (facts.osErrno == 0)
        facts.osErrno = attempt.socketError;
    curl_easy_getinfo(easy, CURLINFO_REDIRECT_COUNT, &facts.redirects);
    curl_easy_getinfo(easy, CURLINFO_HTTP_CONNECTCODE, &facts.connectCode);
    curl_easy_getinfo(easy, CURLINFO_SSL_VERIFYRESULT, &facts.certificateCheck);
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
    findProxy(facts);
    facts.viaProxy = triedProxy(facts, attempt);
    facts.socketAsked = attempt.port != 0;
    return facts;
}
