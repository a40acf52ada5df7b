#include "platform/curl/transfer_errors.h"

#include <cerrno>

namespace {
QString withDetail(const QString &cause, const QString &detail)
{
    const QString trimmed = detail.trimmed();
    return trimmed.isEmpty() ? cause : cause + QStringLiteral(": ") + trimmed;
}

QString causeOf(CURLcode code, long osErrno)
{
    switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL:
        return QStringLiteral("Protokoll nicht unterstützt");
    case CURLE_URL_MALFORMAT:
        return QStringLiteral("Ungültige Adresse");
    case CURLE_COULDNT_RESOLVE_PROXY:
        return QStringLiteral("Proxy-Rechnername nicht gefunden");
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("Rechnername nicht gefunden");
    case CURLE_COULDNT_CONNECT:
        if (osErrno == ECONNREFUSED)
            return QStringLiteral("Verbindung abgelehnt");
        if (osErrno == ETIMEDOUT)
            return QStringLiteral("Zeitüberschreitung");
        return QStringLiteral("Keine Verbindung möglich");
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("Zeitüberschreitung");
    case CURLE_SSL_CONNECT_ERROR:
        return QStringLiteral("Sichere Verbindung fehlgeschlagen");
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
        return QStringLiteral("Zertifikatsfehler");
    case CURLE_TOO_MANY_REDIRECTS:
        return QStringLiteral("Zu viele Weiterleitungen");
    case CURLE_PARTIAL_FILE:
        return QStringLiteral("Übertragung unvollständig");
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
        return QStringLiteral("Verbindung unterbrochen");
    case CURLE_GOT_NOTHING:
        return QStringLiteral("Keine Antwort vom Server");
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_HTTP3:
        return QStringLiteral("Ungültige Antwort des Servers");
    case CURLE_OUT_OF_MEMORY:
        return QStringLiteral("Nicht genügend Arbeitsspeicher");
    default:
        return QStringLiteral("Übertragungsfehler");
    }
}
}

namespace TransferErrors {

QString curlFailure(CURLcode code, long osErrno, const char *detail)
{
    const QString text = detail && *detail ? QString::fromUtf8(detail)
                                           : QString::fromUtf8(curl_easy_strerror(code));
    return withDetail(causeOf(code, osErrno), text);
}

QString httpStatus(int status, const QByteArray &reason)
{
    const QString code = QStringLiteral("HTTP-Fehler %1").arg(status);
    const QByteArray phrase = reason.trimmed();  // HTTP/2 has none
    return phrase.isEmpty() ? code : code + QLatin1Char(' ') + QString::fromLatin1(phrase);
}

QString stalled(std::chrono::milliseconds timeout)
{
    return withDetail(QStringLiteral("Zeitüberschreitung"),
                      QStringLiteral("%1 ms lang keine Daten empfangen").arg(timeout.count()));
}

QString oversizedHeader(const QString &detail)
{
    return withDetail(QStringLiteral("Antwortkopf zu groß"), detail);
}

QString emptyUrl()
{
    return withDetail(QStringLiteral("Ungültige Adresse"), QStringLiteral("Es ist keine Adresse angegeben"));
}

QString invalidUrl(const QString &detail)
{
    return withDetail(QStringLiteral("Ungültige Adresse"), detail);
}

QString unsupportedScheme(const QString &scheme)
{
    return withDetail(QStringLiteral("Protokoll nicht unterstützt"), scheme);
}

QString unsupportedOperation(const QString &operation)
{
    return withDetail(QStringLiteral("Vorgang nicht unterstützt"), operation);
}

QString noResponse()
{
    return QStringLiteral("Keine Antwort vom Server");
}

QString cancelled()
{
    return QStringLiteral("Die Übertragung wurde abgebrochen");
}

QString noBody()
{
    return QStringLiteral("Es liegt keine Antwort zum Lesen vor");
}

QString applicationQuits()
{
    return QStringLiteral("Das Programm wird beendet");
}

}
