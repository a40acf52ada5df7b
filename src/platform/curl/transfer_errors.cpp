/*
 * Turns the way a download failed into one German sentence for the user. Most reports have the
 * form "cause: detail", which withDetail joins, and take host, port, proxy, byte counts and time
 * limits from a RequestFacts that the caller filled when the request ended. curlFailure is the way
 * in for a libcurl code: a proxy's refusal of the tunnel comes first, then an unusable proxy
 * setting, then the switch in reportFor. Answers with an HTTP status go through httpStatus and its
 * table, and the other functions word faults that the caller has found itself. Nothing is kept
 * between calls apart from constant tables.
 */
#include "platform/curl/transfer_errors.h"

#include "base/foreign_text.h"
#include "base/os_errors.h"

#include <QList>
#include <cerrno>
#include <openssl/x509_vfy.h>
#include <iterator>
#include <optional>

namespace {
// Joins by concatenation and not with arg(), so a percent sign in a host name or address within
// `detail` stays as it is. An empty detail gives the bare cause without a dangling colon.
QString withDetail(const QString &cause, const QString &detail)
{
    return detail.isEmpty() ? cause : cause + QStringLiteral(": ") + detail;
}

// Words a time limit in the largest unit that reads naturally, and the order of the tests decides:
// 1000 ms is the singular, 30000 ms becomes "30 Sekunden", 250 ms stays "250 Millisekunden", and
// 1500 ms ends as "1,5 Sekunden".
QString duration(std::chrono::milliseconds time)
{
    const qint64 ms = time.count();
    if (ms == 1000)
        return QStringLiteral("1 Sekunde");
    // Stands before the test for less than a second, so 0 is reported as "0 Sekunden" and not in
    // milliseconds.
    if (ms % 1000 == 0)
        return QStringLiteral("%1 Sekunden").arg(ms / 1000);
    if (ms < 1000)
        return QStringLiteral("%1 Millisekunden").arg(ms);
    // QString::number writes a point whatever the locale, hence the replacement by the German
    // decimal comma. One decimal is kept, with rounding: 2340 ms gives "2,3 Sekunden".
    return QStringLiteral("%1 Sekunden").arg(QString::number(double(ms) / 1000.0, 'f', 1).replace('.', ','));
}

// A count with its unit, singular only for exactly 1: 0 gives "0 Bytes", and 12345 gives "12 345
// Bytes" through groupedNumber.
QString bytes(qint64 count)
{
    return count == 1 ? QStringLiteral("1 Byte") : TransferErrors::groupedNumber(count) + QStringLiteral(" Bytes");
}

// The server's name for a sentence. It is empty when the request ended without an effective
// address that could be parsed, and the general words then take its place. The name comes from
// outside the program, so it passes through foreignText like the other foreign text here.
QString host(const RequestFacts &facts)
{
    return facts.host.isEmpty() ? QStringLiteral("Der Server") : foreignText(facts.host);
}

// Port 0 means that no port is known, and the host then stands alone. RequestFacts::of fills in
// the scheme's default, so an https address without a port is reported with "Port 443".
QString hostAndPort(const RequestFacts &facts)
{
    return facts.port > 0 ? QStringLiteral("%1, Port %2").arg(host(facts), QString::number(facts.port)) : host(facts);
}

// " (cause)" for the operating system's cause of a connection failure.
QString osCause(const RequestFacts &facts)
{
    // The leading space belongs to the result. Callers put the placeholder directly behind a word,
    // as in "erreichbar%2", and the sentence stays well formed when there is no errno and nothing
    // is inserted.
    return facts.osErrno ? QStringLiteral(" (%1)").arg(describeOsError(int(facts.osErrno))) : QString();
}

// The proxy as the user set it: its host and where it is set.
QString proxyName(const RequestFacts &facts)
{
    // Both values go into one arg() call, which replaces the placeholders in a single pass. With
    // chained calls, a "%2" inside the first value would be taken for a placeholder.
    return QStringLiteral("Der in %1 eingestellte Proxy %2")
        .arg(QString::fromLatin1(facts.proxyVariable), foreignText(facts.proxyHost));
}

// The same with its port, for a proxy that answered.
QString proxyWithPort(const RequestFacts &facts)
{
    // A proxy can have answered although no usable proxy setting was found in the environment, so
    // its name may be missing. The general words then do without variable and port.
    if (facts.proxyHost.isEmpty())
        return QStringLiteral("Der Proxy");
    return QStringLiteral("%1, Port %2").arg(proxyName(facts), QString::number(facts.proxyPort));
}

// A proxy that refused the tunnel to the server, or failed to reach it: its
// answer `status` says why.
QString proxyRefusal(const RequestFacts &facts, long status)
{
    // The phrases are built once for all cases. `status` is a parameter because it has two
    // sources: the answer to CONNECT when curlFailure calls, and the status of the response itself
    // when httpStatus calls for a plain http request.
    const QString proxy = proxyWithPort(facts);
    const QString server = hostAndPort(facts);
    const QString code = QString::number(status);
    // 407, 502 and 504 have a meaning of their own when a proxy says them. Any other status from
    // 200 up that arrives here counts as a refusal: a 403 to CONNECT gives "verweigert die
    // Verbindung zu ... (HTTP 403)".
    switch (status) {
    case 407:
        return withDetail(QStringLiteral("Proxy verlangt Anmeldung"),
                          QStringLiteral("%1 will für die Verbindung zu %2 Benutzername und Passwort (HTTP 407)")
                              .arg(proxy, server));
    case 502:
        return withDetail(QStringLiteral("Proxy-Fehler"),
                          QStringLiteral("%1 bekam von %2 keine gültige Antwort (HTTP 502)").arg(proxy, server));
    case 504:
        return withDetail(QStringLiteral("Proxy-Fehler"),
                          QStringLiteral("%1 bekam von %2 nicht rechtzeitig eine Antwort (HTTP 504)").arg(proxy, server));
    default:
        // libcurl takes no interim answer to CONNECT: no refusal, but no
        // tunnel either.
        if (status < 200)
            return withDetail(QStringLiteral("Proxy-Fehler"),
                              QStringLiteral("%1 gab auf die Anfrage nach %2 nur eine Zwischenantwort (HTTP %3), die "
                                             "durch einen Proxy nicht unterstützt wird")
                                  .arg(proxy, server, code));
        return withDetail(QStringLiteral("Proxy-Fehler"),
                          QStringLiteral("%1 verweigert die Verbindung zu %2 (HTTP %3)").arg(proxy, server, code));
    }
}

// No socket could be made: the cause lies with this computer, not the peer.
bool isLocalShortage(long error)
{
    // EMFILE is the limit on open descriptors of this process and ENFILE that of the whole system;
    // ENOBUFS and ENOMEM mean that the kernel lacks memory. The value can be the errno of a failed
    // socket(), which RequestFacts::of takes over when libcurl reports none.
    return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

// A proxy setting that libcurl cannot use: it does not parse as an address
// (it is then taken as a host name that no lookup finds), or it names a
// scheme that libcurl has no proxy of (no connection is begun then).
std::optional<QString> unusableProxy(const RequestFacts &facts, CURLcode code)
{
    // Compared with proxyScheme, which is already in lower case, so an exact match is enough. The
    // list has to follow the proxy kinds that libcurl supports: a kind missing here would be
    // reported as unsupported whenever its connection fails before a socket is asked for.
    static const QList<QByteArray> proxySchemes{"http", "https", "socks4", "socks4a", "socks5", "socks5h"};
    // Without a setting there is nothing to blame, and the caller goes on to its switch. The
    // default RequestFacts that optionRefused passes ends here as well.
    if (facts.proxySetting.isEmpty())
        return std::nullopt;
    // Quotes the whole setting and not just the host, because in both cases below the setting
    // itself is what the user has to correct.
    const QString setting = QStringLiteral("„%1“ in %2")
                                .arg(foreignText(QString::fromUtf8(facts.proxySetting)),
                                     QString::fromLatin1(facts.proxyVariable));
    // An empty proxyScheme is the sign that the setting did not parse. If it did parse, the name
    // simply was not found, and reportFor says so under the same libcurl code.
    if (code == CURLE_COULDNT_RESOLVE_PROXY && facts.proxyScheme.isEmpty())
        return withDetail(QStringLiteral("Proxy-Einstellung ungültig"),
                          QStringLiteral("%1 ist keine gültige Proxy-Adresse").arg(setting));
    // socketAsked separates the two meanings of this code. Once a socket was asked for, a
    // connection was really tried, and connectFailure reports how that went.
    if (code == CURLE_COULDNT_CONNECT && !facts.socketAsked && !proxySchemes.contains(facts.proxyScheme))
        return withDetail(QStringLiteral("Proxy-Einstellung ungültig"),
                          QStringLiteral("%1 nennt einen Proxy der Art „%2“; unterstützt werden HTTP-, HTTPS- und "
                                         "SOCKS-Proxys")
                              .arg(setting, foreignText(QString::fromLatin1(facts.proxyScheme))));
    return std::nullopt;
}

// Goes from the nearest cause to the farthest: a shortage on this computer, then the proxy, then
// the server. Refusal and timeout have plain sentences of their own, and any other errno is added
// in parentheses by osCause.
QString connectFailure(const RequestFacts &facts)
{
    // Must come before the proxy and server branches. With EMFILE, for example, nobody was
    // contacted, and those branches would call a peer unreachable that was never asked.
    if (isLocalShortage(facts.osErrno))
        return withDetail(QStringLiteral("Keine Verbindung möglich"),
                          QStringLiteral("Zu %1 kann gerade keine weitere aufgebaut werden%2")
                              .arg(hostAndPort(facts), osCause(facts)));
    // libcurl connects to the proxy and not to the server here, so a refusal is the proxy's.
    // Naming the server would send the user looking in the wrong place.
    if (facts.viaProxy) {
        const QString proxy = proxyName(facts);
        const QString port = QString::number(facts.proxyPort);
        switch (facts.osErrno) {
        case ECONNREFUSED:
            return withDetail(QStringLiteral("Proxy nicht erreichbar"),
                              QStringLiteral("%1 nimmt an Port %2 keine Verbindungen an").arg(proxy, port));
        case ETIMEDOUT:
            return withDetail(QStringLiteral("Proxy nicht erreichbar"),
                              QStringLiteral("%1 antwortet an Port %2 nicht").arg(proxy, port));
        // Also taken when osErrno is 0. osCause is then empty and the sentence ends after
        // "erreichbar".
        default:
            return withDetail(QStringLiteral("Proxy nicht erreichbar"),
                              QStringLiteral("%1 ist an Port %2 nicht erreichbar%3").arg(proxy, port, osCause(facts)));
        }
    }
    // The same distinction for a direct connection. The cases for refusal and timeout put the port
    // into the sentence themselves and therefore use host(), while the default leaves it to
    // hostAndPort(), which drops an unknown port.
    switch (facts.osErrno) {
    case ECONNREFUSED:
        return withDetail(QStringLiteral("Verbindung abgelehnt"),
                          QStringLiteral("%1 nimmt an Port %2 keine Verbindungen an").arg(host(facts), QString::number(facts.port)));
    case ETIMEDOUT:
        return withDetail(QStringLiteral("Zeitüberschreitung"),
                          QStringLiteral("%1 antwortet an Port %2 nicht").arg(host(facts), QString::number(facts.port)));
    default:
        return withDetail(QStringLiteral("Keine Verbindung möglich"),
                          QStringLiteral("%1 ist nicht erreichbar%2").arg(hostAndPort(facts), osCause(facts)));
    }
}

// The time named is facts.timeout, so the caller must have put the limit for connecting into the
// facts. A limit on the wait for data has its own report in stalled().
QString connectTimeout(const RequestFacts &facts)
{
    if (facts.viaProxy)
        return withDetail(QStringLiteral("Zeitüberschreitung"),
                          QStringLiteral("Die Verbindung zum Proxy %1, Port %2 (eingestellt in %3) kam in %4 nicht zustande")
                              .arg(foreignText(facts.proxyHost), QString::number(facts.proxyPort),
                                   QString::fromLatin1(facts.proxyVariable), duration(facts.timeout)));
    return withDetail(QStringLiteral("Zeitüberschreitung"),
                      QStringLiteral("Die Verbindung zu %1 kam in %2 nicht zustande")
                          .arg(hostAndPort(facts), duration(facts.timeout)));
}

// OpenSSL's verdict on the certificate says which of its faults it was.
// libcurl checks the name itself once OpenSSL has accepted the rest; the
// verdict it reports then is still the "unspecified" it starts from.
QString certificateRefused(const RequestFacts &facts)
{
    // Every branch of the switch assigns a text with exactly one %1, which the return statement
    // fills with the host. A new case has to keep that placeholder.
    QString detail;
    switch (facts.certificateCheck) {
    case X509_V_OK:
    case X509_V_ERR_UNSPECIFIED:
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
        detail = QStringLiteral("Das Zertifikat von %1 ist für einen anderen Rechner ausgestellt");
        break;
    case X509_V_ERR_CERT_HAS_EXPIRED:
        detail = QStringLiteral("Das Zertifikat von %1 ist abgelaufen");
        break;
    case X509_V_ERR_CERT_NOT_YET_VALID:
        detail = QStringLiteral("Das Zertifikat von %1 ist noch nicht gültig");
        break;
    // These verdicts have one thing in common: the chain does not lead to an authority that this
    // computer knows. That covers a self-signed certificate as well as an intermediate one that
    // the server failed to send.
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
        detail = QStringLiteral("Das Zertifikat von %1 stammt von einem unbekannten Aussteller");
        break;
    case X509_V_ERR_CERT_REVOKED:
        detail = QStringLiteral("Das Zertifikat von %1 ist gesperrt");
        break;
    default:
        detail = QStringLiteral("Das Zertifikat von %1 ist ungültig oder nicht vertrauenswürdig");
        break;
    }
    return withDetail(QStringLiteral("Zertifikatsfehler"), detail.arg(host(facts)));
}

// How far the body got when the connection closed early. With a known length both numbers appear
// and only the second has the unit, as in "nach 5000 von 12 345 Bytes". Otherwise expected is -1,
// and the sentence says only how much arrived. An announced length of 0 counts as known.
QString partialBody(const RequestFacts &facts)
{
    const QString detail = facts.expected >= 0
        ? QStringLiteral("%1 hat die Verbindung nach %2 von %3 geschlossen")
              .arg(host(facts), TransferErrors::groupedNumber(facts.received), bytes(facts.expected))
        : QStringLiteral("%1 hat die Verbindung nach %2 geschlossen, bevor die Daten vollständig waren")
              .arg(host(facts), bytes(facts.received));
    return withDetail(QStringLiteral("Übertragung unvollständig"), detail);
}

// The connection to the proxy ended before the proxy had answered: the tunnel
// to an https server was never opened, or a plain http request got nothing
// back. The proxy did it; the server may never have been asked.
bool proxyEndedFirst(const RequestFacts &facts)
{
    // connectCode is 0 as long as no answer to CONNECT has come. A plain http request uses no
    // tunnel, so 0 would say nothing there, and the scheme alone decides. For http this therefore
    // holds even after part of an answer has arrived; callers must allow for that.
    return facts.viaProxy && (facts.scheme == "http" || facts.connectCode == 0);
}

// Shared by brokenConnection and the case of an empty answer, so that both blame the proxy in the
// same words. The server is named only as the target of the request.
QString proxyEndedWithoutAnswer(const RequestFacts &facts)
{
    return withDetail(QStringLiteral("Keine Antwort vom Proxy"),
                      QStringLiteral("%1 hat die Verbindung geschlossen, ohne die Anfrage nach %2 gültig zu beantworten%3")
                          .arg(proxyWithPort(facts), hostAndPort(facts), osCause(facts)));
}

// A receive error can strike at any point of the answer, so the sentence tells how many bytes had
// come.
QString brokenConnection(const RequestFacts &facts)
{
    // Only https is handed to the proxy's report. There, proxyEndedFirst means that no tunnel was
    // opened and nothing can have come from the server. With plain http it is true even in the
    // middle of a body, where "without an answer" would be wrong.
    if (proxyEndedFirst(facts) && facts.scheme == "https")
        return proxyEndedWithoutAnswer(facts);
    return withDetail(QStringLiteral("Verbindung unterbrochen"),
                      QStringLiteral("Die Verbindung zu %1 brach nach %2 ab%3")
                          .arg(hostAndPort(facts), bytes(facts.received), osCause(facts)));
}

// libcurl uses this code for two things. With a scheme other than http and https, it could not
// follow the address, which is reported as a redirect; an address given with such a scheme has its
// own report in unsupportedScheme. With http or https the scheme is not the trouble but the
// answer, for example one without a status line, which libcurl refuses as HTTP/0.9.
QString unsupportedProtocol(const RequestFacts &facts)
{
    if (facts.scheme != "http" && facts.scheme != "https")
        return TransferErrors::redirectToScheme(facts.scheme);
    return TransferErrors::invalidStatusLine(facts, {});
}

// `what` is a sentence with one %1 for the host, unlike the finished detail that
// certificateFailure and secureFailure take.
QString invalidServerReply(const RequestFacts &facts, const QString &what)
{
    return withDetail(QStringLiteral("Ungültige Antwort des Servers"), what.arg(host(facts)));
}

// For certificate faults that the libcurl code alone describes. Those that need OpenSSL's verdict
// go through certificateRefused.
QString certificateFailure(const QString &detail)
{
    return withDetail(QStringLiteral("Zertifikatsfehler"), detail);
}

// A failure that lies with the program, not the server or the network:
// what went wrong, with libcurl's code for whoever looks into it.
QString programFault(const QString &what, CURLcode code)
{
    return withDetail(QStringLiteral("Fehler im Programm"),
                      QStringLiteral("%1 (libcurl-Code %2)").arg(what).arg(int(code)));
}

// Covers a secure connection that could not be set up, as opposed to a certificate that was
// refused.
QString secureFailure(const QString &detail)
{
    return withDetail(QStringLiteral("Sichere Verbindung fehlgeschlagen"), detail);
}

// The German report for each libcurl code that a request can end with; one
// that no HTTP download should meet says that the program's network part
// failed, with the code.
QString reportFor(CURLcode code, const RequestFacts &facts)
{
    // Has to run before the switch: both codes that it looks at also have a case there, which
    // would report an unknown proxy host or an unreachable server and hide that the setting is
    // wrong.
    if (std::optional<QString> proxy = unusableProxy(facts, code))
        return *std::move(proxy);
    switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL:
        return unsupportedProtocol(facts);
    case CURLE_URL_MALFORMAT:
        // After at least one redirect the bad address came from a server and not from the user, so
        // the report must not tell the user that the address given is faulty.
        return withDetail(QStringLiteral("Ungültige Adresse"),
                          facts.redirects > 0 ? QStringLiteral("Der Server leitet auf eine ungültige Adresse weiter")
                                              : QStringLiteral("Die Adresse ist fehlerhaft"));
    // Reached only when the setting parsed or none was found, since unusableProxy has taken the
    // others. The name is then well formed but unknown.
    case CURLE_COULDNT_RESOLVE_PROXY:
        return withDetail(QStringLiteral("Proxy-Rechnername nicht gefunden"),
                          facts.proxyHost.isEmpty()
                              ? QStringLiteral("Der eingestellte Proxy-Rechner ist unbekannt")
                              : QStringLiteral("Der in %1 eingestellte Proxy-Rechner „%2“ ist unbekannt")
                                    .arg(QString::fromLatin1(facts.proxyVariable), foreignText(facts.proxyHost)));
    case CURLE_COULDNT_RESOLVE_HOST:
        return withDetail(QStringLiteral("Rechnername nicht gefunden"),
                          QStringLiteral("„%1“ ist unbekannt").arg(foreignText(facts.host)));
    case CURLE_COULDNT_CONNECT:
        return connectFailure(facts);
    // Taken as a timeout while connecting; see connectTimeout for what facts.timeout must hold.
    case CURLE_OPERATION_TIMEDOUT:
        return connectTimeout(facts);
    case CURLE_SSL_CONNECT_ERROR:
        return secureFailure(QStringLiteral("Mit %1 kam keine verschlüsselte Verbindung zustande").arg(hostAndPort(facts)));
    case CURLE_SSL_CIPHER:
        return secureFailure(
            QStringLiteral("Mit %1 gibt es kein gemeinsames Verschlüsselungsverfahren").arg(hostAndPort(facts)));
    case CURLE_USE_SSL_FAILED:
        return secureFailure(QStringLiteral("%1 bietet keine verschlüsselte Verbindung an").arg(hostAndPort(facts)));
    case CURLE_QUIC_CONNECT_ERROR:
        return secureFailure(QStringLiteral("Mit %1 kam keine QUIC-Verbindung zustande").arg(hostAndPort(facts)));
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
        return secureFailure(QStringLiteral("Die Verschlüsselung lässt sich auf diesem Rechner nicht einrichten"));
    case CURLE_SSL_SHUTDOWN_FAILED:
        return withDetail(QStringLiteral("Verbindung unterbrochen"),
                          QStringLiteral("Die verschlüsselte Verbindung zu %1 ließ sich nicht ordnungsgemäß beenden")
                              .arg(hostAndPort(facts)));
    case CURLE_PEER_FAILED_VERIFICATION:
        return certificateRefused(facts);
    case CURLE_SSL_CACERT_BADFILE:
        return certificateFailure(QStringLiteral("Die Zertifikate der Zertifizierungsstellen lassen sich nicht lesen"));
    case CURLE_SSL_CERTPROBLEM:
        return certificateFailure(QStringLiteral("Das eigene Zertifikat lässt sich nicht verwenden"));
    case CURLE_SSL_CRL_BADFILE:
        return certificateFailure(QStringLiteral("Die Sperrliste lässt sich nicht lesen"));
    case CURLE_SSL_ISSUER_ERROR:
        return certificateFailure(
            QStringLiteral("Das Zertifikat von %1 stammt nicht vom erwarteten Aussteller").arg(host(facts)));
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        return certificateFailure(QStringLiteral("Der Schlüssel von %1 ist nicht der erwartete").arg(host(facts)));
    case CURLE_SSL_CLIENTCERT:
        return certificateFailure(
            QStringLiteral("%1 verlangt ein Zertifikat dieses Rechners, und es ist keines eingerichtet").arg(host(facts)));
    case CURLE_SSL_INVALIDCERTSTATUS:
        return certificateFailure(QStringLiteral("Das Zertifikat von %1 ist gesperrt oder sein Status unbekannt")
                                      .arg(host(facts)));
    case CURLE_TOO_MANY_REDIRECTS:
        return withDetail(QStringLiteral("Zu viele Weiterleitungen"),
                          QStringLiteral("Nach %1 Weiterleitungen abgebrochen").arg(facts.redirects));
    case CURLE_PARTIAL_FILE:
        return partialBody(facts);
    case CURLE_SEND_ERROR:
        return withDetail(QStringLiteral("Verbindung unterbrochen"),
                          QStringLiteral("Die Anfrage an %1 ließ sich nicht senden%2")
                              .arg(hostAndPort(facts), osCause(facts)));
    case CURLE_SEND_FAIL_REWIND:
        return withDetail(QStringLiteral("Verbindung unterbrochen"),
                          QStringLiteral("Die Anfrage an %1 ließ sich nicht erneut senden").arg(hostAndPort(facts)));
    case CURLE_RECV_ERROR:
        return brokenConnection(facts);
    case CURLE_NO_CONNECTION_AVAILABLE:
        return withDetail(QStringLiteral("Keine Verbindung möglich"),
                          QStringLiteral("Für %1 ist keine Verbindung mehr frei").arg(hostAndPort(facts)));
    case CURLE_INTERFACE_FAILED:
        return withDetail(QStringLiteral("Keine Verbindung möglich"),
                          QStringLiteral("Die eingestellte Netzwerkschnittstelle lässt sich nicht verwenden"));
    case CURLE_REMOTE_ACCESS_DENIED:
        return withDetail(QStringLiteral("Zugriff verweigert"),
                          QStringLiteral("%1 verweigert den Zugriff auf die Datei").arg(host(facts)));
    case CURLE_REMOTE_FILE_NOT_FOUND:
        return withDetail(QStringLiteral("Nicht gefunden"), QStringLiteral("%1 hat die Datei nicht").arg(host(facts)));
    case CURLE_HTTP_RETURNED_ERROR:
        return withDetail(QStringLiteral("Fehler des Servers"),
                          QStringLiteral("%1 hat mit einer Fehlermeldung geantwortet").arg(host(facts)));
    case CURLE_LOGIN_DENIED:
    case CURLE_AUTH_ERROR:
        return withDetail(QStringLiteral("Anmeldung fehlgeschlagen"),
                          QStringLiteral("%1 lehnt die Anmeldung ab").arg(host(facts)));
    case CURLE_RANGE_ERROR:
        return withDetail(QStringLiteral("Fortsetzen nicht möglich"),
                          QStringLiteral("%1 sendet keinen Teil einer Datei").arg(host(facts)));
    case CURLE_BAD_DOWNLOAD_RESUME:
        return withDetail(QStringLiteral("Fortsetzen nicht möglich"),
                          QStringLiteral("Die Übertragung lässt sich an dieser Stelle der Datei nicht fortsetzen"));
    case CURLE_FILESIZE_EXCEEDED:
        return withDetail(QStringLiteral("Datei zu groß"),
                          QStringLiteral("Die Datei ist größer, als die Netzwerkbibliothek annehmen kann"));
    // A callback that asks libcurl to abort is read as the user's cancellation. A caller that
    // aborts for another reason has to report that reason itself.
    case CURLE_ABORTED_BY_CALLBACK:
        return TransferErrors::cancelled();
    case CURLE_GOT_NOTHING:
        // Here plain http may be included, unlike in brokenConnection: this code means that not a
        // single byte came back, so the proxy really gave no answer.
        if (proxyEndedFirst(facts))
            return proxyEndedWithoutAnswer(facts);
        return withDetail(QStringLiteral("Keine Antwort vom Server"),
                          QStringLiteral("%1 hat die Verbindung ohne Antwort geschlossen").arg(hostAndPort(facts)));
    // There is no line to quote at this point, so an empty one is passed and invalidStatusLine
    // leaves out the quotation.
    case CURLE_WEIRD_SERVER_REPLY:
        return TransferErrors::invalidStatusLine(facts, {});
    case CURLE_BAD_CONTENT_ENCODING:
        return invalidServerReply(facts, QStringLiteral("Die Daten von %1 lassen sich nicht entpacken"));
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
        return invalidServerReply(facts, QStringLiteral("Die Antwort von %1 verletzt das HTTP/2-Protokoll"));
    case CURLE_HTTP3:
        return invalidServerReply(facts, QStringLiteral("Die Antwort von %1 verletzt das HTTP/3-Protokoll"));
    case CURLE_PROXY:
        return withDetail(QStringLiteral("Proxy-Fehler"),
                          QStringLiteral("%1 lässt keine Verbindung zu").arg(proxyWithPort(facts)));
    // No detail and no host: the shortage has nothing to do with the server, and the sentence is
    // complete by itself.
    case CURLE_OUT_OF_MEMORY:
        return QStringLiteral("Nicht genügend Arbeitsspeicher");
    case CURLE_FAILED_INIT:
        return TransferErrors::notStarted();
    case CURLE_NOT_BUILT_IN:
        return programFault(QStringLiteral("Der Netzwerkbibliothek dieses Systems fehlt eine Funktion, die das "
                                           "Programm braucht"),
                            code);
    case CURLE_BAD_FUNCTION_ARGUMENT:
    case CURLE_UNKNOWN_OPTION:
    case CURLE_SETOPT_OPTION_SYNTAX:
    case CURLE_FUNCTION_NOT_FOUND:
    case CURLE_RECURSIVE_API_CALL:
        return programFault(QStringLiteral("Das Programm hat die Netzwerkbibliothek falsch aufgerufen"), code);
    // libcurl returns a write error when the write callback does not accept its data. Code that
    // stops a transfer on purpose in this way must give its own reason instead of asking here, or
    // the user reads of a program fault.
    case CURLE_WRITE_ERROR:
    case CURLE_READ_ERROR:
    case CURLE_UPLOAD_FAILED:
        return programFault(QStringLiteral("Das Programm hat die Übertragung angehalten"), code);
    case CURLE_AGAIN:
    case CURLE_UNRECOVERABLE_POLL:
        return programFault(QStringLiteral("Das Warten auf das Netzwerk ist fehlgeschlagen"), code);
    default:
        // A code that no HTTP download should end with.
        return withDetail(QStringLiteral("Übertragungsfehler"),
                          QStringLiteral("Der Netzwerkteil des Programms ist gescheitert (libcurl-Code %1)")
                              .arg(int(code)));
    }
}

// This status has a row in the table too, but httpStatus words it differently when it can name the
// proxy. The row serves when the environment names none.
constexpr long kProxyAuthentication = 407;

// One row of the table below. httpStatus reads `text` as UTF-8, so umlauts and German quotation
// marks are fine in it, but `standard` as Latin-1, so that one should stay plain ASCII.
struct HttpStatus {
    long status;
    const char *text;      // what it means to the user
    const char *standard;  // the usual English phrase, not worth repeating
};

// knownStatus searches from the top and takes the first match, so the order is only for the reader
// and a second row for the same status would have no effect. The texts for 301, 302, 303, 307 and
// 308 presume that a redirect is reported as an error only when it has no target to follow. A
// status that is not listed gets the text of its class.
constexpr HttpStatus kHttpStatuses[] = {
    {101, "Wechsel zu einem anderen Protokoll, der nicht verlangt wurde", "Switching Protocols"},
    {300, "Mehrere Dateien zur Auswahl", "Multiple Choices"},
    {301, "Weiterleitung ohne Zieladresse", "Moved Permanently"},
    {302, "Weiterleitung ohne Zieladresse", "Found"},
    {303, "Weiterleitung ohne Zieladresse", "See Other"},
    // Only an answer to a request that asks whether a file changed, which
    // none of this program's does.
    {304, "Der Server sendet keine Datei („nicht geändert“), obwohl nicht nach Änderungen gefragt wurde",
     "Not Modified"},
    {307, "Weiterleitung ohne Zieladresse", "Temporary Redirect"},
    {308, "Weiterleitung ohne Zieladresse", "Permanent Redirect"},
    {400, "Ungültige Anfrage", "Bad Request"},
    {401, "Anmeldung erforderlich", "Unauthorized"},
    {402, "Zahlung erforderlich", "Payment Required"},
    {403, "Zugriff verweigert", "Forbidden"},
    {404, "Nicht gefunden", "Not Found"},
    {405, "Methode nicht erlaubt", "Method Not Allowed"},
    {406, "Kein passendes Format vorhanden", "Not Acceptable"},
    {407, "Ein Proxy verlangt eine Anmeldung", "Proxy Authentication Required"},
    {408, "Zeitüberschreitung der Anfrage", "Request Timeout"},
    {409, "Konflikt", "Conflict"},
    {410, "Nicht mehr vorhanden", "Gone"},
    {411, "Längenangabe erforderlich", "Length Required"},
    {412, "Vorbedingung nicht erfüllt", "Precondition Failed"},
    {413, "Anfrage zu groß", "Payload Too Large"},
    {414, "Adresse zu lang", "URI Too Long"},
    {415, "Format nicht unterstützt", "Unsupported Media Type"},
    {416, "Bereich nicht verfügbar", "Range Not Satisfiable"},
    {417, "Erwartung nicht erfüllt", "Expectation Failed"},
    {421, "Anfrage an den falschen Server", "Misdirected Request"},
    {423, "Gesperrt", "Locked"},
    {425, "Anfrage zu früh", "Too Early"},
    {426, "Protokollwechsel erforderlich", "Upgrade Required"},
    {428, "Vorbedingung erforderlich", "Precondition Required"},
    {429, "Zu viele Anfragen", "Too Many Requests"},
    {431, "Anfragekopf zu groß", "Request Header Fields Too Large"},
    {451, "Aus rechtlichen Gründen nicht verfügbar", "Unavailable For Legal Reasons"},
    {500, "Interner Serverfehler", "Internal Server Error"},
    {501, "Vom Server nicht unterstützt", "Not Implemented"},
    {502, "Fehlerhafte Antwort eines vorgelagerten Servers", "Bad Gateway"},
    {503, "Dienst nicht verfügbar", "Service Unavailable"},
    {504, "Zeitüberschreitung eines vorgelagerten Servers", "Gateway Timeout"},
    {505, "HTTP-Version nicht unterstützt", "HTTP Version Not Supported"},
    {507, "Kein Speicherplatz auf dem Server", "Insufficient Storage"},
    {508, "Endlosschleife auf dem Server", "Loop Detected"},
    {511, "Anmeldung am Netzwerk erforderlich", "Network Authentication Required"},
};

// The pointer leads into the constant table and stays valid for the whole run. It is null for a
// status without a row, which callers must check before they read a text.
const HttpStatus *knownStatus(long status)
{
    for (const HttpStatus &entry : kHttpStatuses)
        if (entry.status == status)
            return &entry;
    return nullptr;
}

// The fallback for a status without a row, by its hundreds: 418 gives "Fehler in der Anfrage" and
// 599 "Fehler auf dem Server". Whatever lies outside 300 to 599, such as 299 or 700, is called
// unknown.
QString statusClassText(long status)
{
    if (status >= 300 && status < 400)
        return QStringLiteral("Weiterleitung ohne Zieladresse");
    if (status >= 400 && status < 500)
        return QStringLiteral("Fehler in der Anfrage");
    if (status >= 500 && status < 600)
        return QStringLiteral("Fehler auf dem Server");
    return QStringLiteral("Unbekannter Statuscode");
}

// Why libcurl's URL parser refused an address. Codes that mean the same to the user share a text,
// and the default catches those that would tell nothing more than that the address is faulty.
QString urlCause(CURLUcode code)
{
    switch (code) {
    case CURLUE_BAD_PORT_NUMBER: return QStringLiteral("Die Portnummer ist keine Zahl von 0 bis 65535");
    case CURLUE_BAD_HOSTNAME: return QStringLiteral("Der Rechnername ist ungültig");
    case CURLUE_BAD_IPV6: return QStringLiteral("Die IPv6-Adresse ist ungültig");
    case CURLUE_NO_HOST: return QStringLiteral("Die Adresse nennt keinen Rechner");
    case CURLUE_BAD_SCHEME:
    case CURLUE_NO_SCHEME: return QStringLiteral("Das Protokoll am Anfang der Adresse ist ungültig");
    case CURLUE_BAD_LOGIN:
    case CURLUE_BAD_USER:
    case CURLUE_BAD_PASSWORD: return QStringLiteral("Die Anmeldedaten in der Adresse sind ungültig");
    case CURLUE_BAD_PATH: return QStringLiteral("Der Pfad enthält ungültige Zeichen");
    case CURLUE_BAD_QUERY: return QStringLiteral("Der Teil nach „?“ enthält ungültige Zeichen");
    case CURLUE_BAD_FRAGMENT: return QStringLiteral("Der Teil nach „#“ enthält ungültige Zeichen");
    case CURLUE_BAD_SLASHES: return QStringLiteral("Nach dem Protokoll fehlt „//“");
    case CURLUE_OUT_OF_MEMORY: return QStringLiteral("Nicht genügend Arbeitsspeicher");
    default: return QStringLiteral("Die Adresse ist fehlerhaft");
    }
}

// Names a character that cannot be shown, for badCharacterInUrl. It does not test whether the
// character is forbidden: whatever matches none of the tests is called a control character, even
// an ordinary letter, so only rejected characters may be passed.
QString characterName(QChar character)
{
    // Line breaks and the tab have to be tested before isSpace(), which is true for them as well
    // and would report them as a blank.
    if (character == QLatin1Char('\n') || character == QLatin1Char('\r') || character == QChar::LineSeparator
        || character == QChar::ParagraphSeparator)
        return QStringLiteral("ein Zeilenumbruch");
    if (character == QLatin1Char('\t'))
        return QStringLiteral("ein Tabulator");
    if (character.isSpace())
        return QStringLiteral("ein Leerzeichen");
    // Format characters such as the zero-width space U+200B are not spaces to Qt, yet nothing of
    // them is seen on the screen. The text tells the user to look for something invisible.
    if (character.category() == QChar::Other_Format)
        return QStringLiteral("ein unsichtbares Zeichen");
    return QStringLiteral("ein Steuerzeichen");
}
}

namespace TransferErrors {

// Any answer to CONNECT outside 200 to 299 takes precedence over the libcurl code. That code only
// says that the transfer failed, while the status tells why: with 407 the user learns that the
// proxy wants a login. A connectCode of 0 means that there was no such answer, and a 2xx that the
// tunnel stood and the failure came later.
QString curlFailure(CURLcode code, const RequestFacts &facts)
{
    if (facts.connectCode != 0 && (facts.connectCode < 200 || facts.connectCode >= 300))
        return proxyRefusal(facts, facts.connectCode);
    return reportFor(code, facts);
}

QString notStarted()
{
    return withDetail(QStringLiteral("Übertragungsfehler"),
                      QStringLiteral("Die Übertragung ließ sich nicht starten"));
}

// For an option that curl_easy_setopt refused while the request was being set up. No transfer has
// run, so there are no facts to report, just the option and the code.
QString optionRefused(CURLoption option, CURLcode code)
{
    // Lack of memory is not a fault in the program, although it turns up in the same place, so it
    // gets the usual memory report. Empty facts are enough, since that case reads none.
    if (code == CURLE_OUT_OF_MEMORY)
        return reportFor(code, {});
    // libcurl's option table holds names without the prefix, so "RANGE" becomes "CURLOPT_RANGE".
    // The lookup yields null for an option that the library in use does not know, which may be the
    // very reason for the refusal; the number then stands in for the name.
    const curl_easyoption *known = curl_easy_option_by_id(option);
    const QString name = known ? QStringLiteral("CURLOPT_") + QString::fromLatin1(known->name)
                               : QStringLiteral("Nummer %1").arg(int(option));
    return withDetail(QStringLiteral("Fehler im Programm"),
                      QStringLiteral("Das Programm konnte die Anfrage nicht einrichten (libcurl lehnt die "
                                     "Einstellung %1 ab, libcurl-Code %2)")
                          .arg(name)
                          .arg(int(code)));
}

// Builds "HTTP-Fehler 404 von", the host, and the German meaning, and adds the server's own phrase
// in parentheses if that says more than the standard one. A 404 with "Not Found" ends after "Nicht
// gefunden", while one with "File expired" gets („File expired“) added.
QString httpStatus(const RequestFacts &facts, long status, QByteArrayView reason)
{
    // A status has three digits, so anything outside 100 to 999 was not read from a proper status
    // line and is not worth quoting as a number.
    if (status < 100 || status > 999)
        return withDetail(QStringLiteral("Ungültige Antwort des Servers"),
                          QStringLiteral("Die Statuszeile ist unlesbar"));
    // A proxy of plain http answers in the server's place; these two are its
    // own word that it got no good answer from the server.
    if ((status == 502 || status == 504) && facts.viaProxy && facts.scheme == "http")
        return proxyRefusal(facts, status);
    const HttpStatus *known = knownStatus(status);
    QString meaning = known ? QString::fromUtf8(known->text) : statusClassText(status);
    // The number goes in first and the host last, so no later arg() call searches the host name
    // for placeholders.
    QString text = QStringLiteral("HTTP-Fehler %1 von %2: ").arg(status).arg(host(facts));
    // Replaces both the opening, which names the server, and the meaning from the table. It needs
    // a known proxy; without one, the table's general text about a proxy remains.
    if (status == kProxyAuthentication && !facts.proxyHost.isEmpty()) {
        // Only a proxy asks for this: it is named, not the server.
        text = QStringLiteral("HTTP-Fehler 407: ");
        meaning = QStringLiteral("%1 verlangt eine Anmeldung").arg(proxyWithPort(facts));
    }
    const QString phrase = foreignText(reason);  // HTTP/2 has none
    // `known` is tested first because it is null for a status without a row; any phrase then
    // counts as unusual and is shown. Case is ignored, so "not found" is left out just like "Not
    // Found".
    const bool usual = known && phrase.compare(QLatin1String(known->standard), Qt::CaseInsensitive) == 0;
    text += meaning;
    if (!phrase.isEmpty() && !usual)
        text += QStringLiteral(" („%1“)").arg(phrase);
    return text;
}

// For a wait for data that ran out. facts.timeout must hold the limit on that silence, not the one
// for connecting. After some data the report tells how much came, as in "nach 12 345 Bytes 30
// Sekunden lang keine Daten mehr"; with none, that part is left out.
QString stalled(const RequestFacts &facts)
{
    const QString detail = facts.received > 0
        ? QStringLiteral("Von %1 kamen nach %2 %3 lang keine Daten mehr")
              .arg(host(facts), bytes(facts.received), duration(facts.timeout))
        : QStringLiteral("Von %1 kamen %2 lang keine Daten").arg(host(facts), duration(facts.timeout));
    return withDetail(QStringLiteral("Zeitüberschreitung"), detail);
}

// The byte count is that of the body as received so far, which tells roughly where the chunked
// encoding went wrong.
QString brokenChunks(const RequestFacts &facts)
{
    return withDetail(QStringLiteral("Ungültige Antwort des Servers"),
                      QStringLiteral("Die in Blöcken gesendeten Daten von %1 sind nach %2 fehlerhaft")
                          .arg(host(facts), bytes(facts.received)));
}

// `limit` is in bytes and is shown in KiB by whole-number division, 307200 as "300 KiB". It should
// therefore be a multiple of 1024, or the report names less than the real limit.
QString oversizedHeader(qsizetype limit, HeadScope scope)
{
    // One phrase for both scopes. They differ in what was counted: a single head, or all heads of
    // the request with interim answers and redirects, where no single one need be large.
    const QString amount = QStringLiteral("%1 KiB an Kopfzeilen").arg(groupedNumber(limit / 1024));
    return withDetail(QStringLiteral("Antwortkopf zu groß"),
                      scope == HeadScope::OneHead
                          ? QStringLiteral("Der Server sendet mehr als %1").arg(amount)
                          : QStringLiteral("Die Antworten des Servers auf diese Anfrage haben mit Zwischenantworten "
                                           "und Weiterleitungen zusammen mehr als %1").arg(amount));
}

// Here `limit` is a number of header lines, not of bytes, so it is shown undivided.
QString tooManyHeaderFields(qsizetype limit, HeadScope scope)
{
    return withDetail(QStringLiteral("Antwortkopf zu groß"),
                      scope == HeadScope::OneHead
                          ? QStringLiteral("Der Server sendet mehr als %1 Kopfzeilen in einer Antwort")
                                .arg(groupedNumber(limit))
                          : QStringLiteral("Die Antworten des Servers auf diese Anfrage haben mit Zwischenantworten "
                                           "und Weiterleitungen zusammen mehr als %1 Kopfzeilen")
                                .arg(groupedNumber(limit)));
}

// `line` may be empty when the caller has only a libcurl code and not the text. The quotation is
// left out then, so that no empty quotation marks appear.
QString invalidStatusLine(const RequestFacts &facts, QByteArrayView line)
{
    const QString shown = foreignText(line);
    QString detail = QStringLiteral("Die Antwort von %1 ist keine gültige Antwort eines Webservers").arg(host(facts));
    if (!shown.isEmpty())
        detail += QStringLiteral(" („%1“)").arg(shown);
    return withDetail(QStringLiteral("Ungültige Antwort des Servers"), detail);
}

// Words the fault that the header parser found and quotes the offending line. `field` is read only
// for FoldedFraming, where the name of the field matters; for the other faults it may be empty.
QString invalidHeaderLine(const RequestFacts &facts, QByteArrayView line, ResponseHead::Fault fault,
                          QByteArrayView field)
{
    QString detail;
    // There is no default: a new Fault value needs a case here, or `detail` stays empty and the
    // report is left with the quoted line alone.
    switch (fault) {
    // Returns at once, because invalidStatusLine adds the quoted line itself and the code after
    // the switch would add it a second time.
    case ResponseHead::Fault::NotAStatusLine:
        return invalidStatusLine(facts, line);
    case ResponseHead::Fault::FoldedFirst:
        detail = QStringLiteral("Eine Kopfzeile von %1 beginnt mit einem Leerzeichen, setzt aber keine Kopfzeile "
                                "davor fort").arg(host(facts));
        break;
    case ResponseHead::Fault::FoldedFraming:
        detail = QStringLiteral("Die Angabe „%1“ von %2 ist auf mehrere Zeilen umbrochen und lässt sich so nicht "
                                "eindeutig lesen").arg(foreignText(field), host(facts));
        break;
    case ResponseHead::Fault::BadCharacter:
        detail = QStringLiteral("Eine Kopfzeile von %1 enthält ein Steuerzeichen").arg(host(facts));
        break;
    // None is not a fault, but it shares the general text, so that the function still returns a
    // full sentence if it is called with it.
    case ResponseHead::Fault::NotAField:
    case ResponseHead::Fault::None:
        detail = QStringLiteral("Eine Kopfzeile von %1 ist ungültig").arg(host(facts));
        break;
    }
    if (const QString shown = foreignText(line); !shown.isEmpty())
        detail += QStringLiteral(" („%1“)").arg(shown);
    return withDetail(QStringLiteral("Ungültige Antwort des Servers"), detail);
}

// All three values go into one arg() call because redirect targets often hold percent escapes. In
// chained calls, the "%2" of a "%2F" in the first target would be taken for a placeholder and
// filled with the second.
QString conflictingRedirects(const RequestFacts &facts, QByteArrayView first, QByteArrayView second)
{
    return withDetail(QStringLiteral("Ungültige Antwort des Servers"),
                      QStringLiteral("%1 leitet zugleich auf „%2“ und auf „%3“ weiter")
                          .arg(host(facts), foreignText(first), foreignText(second)));
}

QString oversizedHeaderLine()
{
    return withDetail(QStringLiteral("Antwortkopf zu groß"), QStringLiteral("Eine Kopfzeile des Servers ist zu lang"));
}

// Has no number to show, as no limit is passed in; the report names the protocol instead, which
// sets it apart from oversizedHeader.
QString oversizedHttp2Head(const RequestFacts &facts)
{
    return withDetail(QStringLiteral("Antwortkopf zu groß"),
                      QStringLiteral("%1 sendet über HTTP/2 einen Antwortkopf, der zu groß ist, um ihn zu lesen")
                          .arg(host(facts)));
}

QString emptyUrl()
{
    return withDetail(QStringLiteral("Ungültige Adresse"), QStringLiteral("Es ist keine Adresse angegeben"));
}

// `position` counts from 1, as a user would, so a caller with an index has to add 1. Position 1 is
// worded as the beginning of the address, where a blank copied along is easily overlooked.
QString badCharacterInUrl(QChar character, qsizetype position)
{
    const QString what = characterName(character);
    const QString detail = position == 1
        ? QStringLiteral("Am Anfang der Adresse steht %1").arg(what)
        : QStringLiteral("An Stelle %1 der Adresse steht %2").arg(position).arg(what);
    return withDetail(QStringLiteral("Ungültige Adresse"), detail);
}

QString invalidUrl(CURLUcode code)
{
    return withDetail(QStringLiteral("Ungültige Adresse"), urlCause(code));
}

// For an address given with another scheme. One that a server redirects to is reported by
// redirectToScheme, so that the user knows whose address it was.
QString unsupportedScheme(const QString &scheme)
{
    return withDetail(QStringLiteral("Protokoll nicht unterstützt"),
                      QStringLiteral("%1 (geladen werden nur HTTP- und HTTPS-Adressen)").arg(foreignText(scheme)));
}

QString unsupportedOperation(const QString &operation)
{
    return withDetail(QStringLiteral("Vorgang nicht unterstützt"), foreignText(operation));
}

// `announced` is quoted as one text, so the caller puts the contradicting lengths together before
// the call.
QString conflictingLengths(const QString &announced)
{
    return withDetail(QStringLiteral("Ungültige Antwort des Servers"),
                      QStringLiteral("Die Längenangaben des Servers widersprechen sich: %1").arg(foreignText(announced)));
}

QString invalidLength(const QString &announced)
{
    return withDetail(QStringLiteral("Ungültige Antwort des Servers"),
                      QStringLiteral("Die Längenangabe „%1“ ist keine gültige Länge").arg(foreignText(announced)));
}

// `range` is the server's own statement of which part it sends. It can be missing, and the
// parentheses then hold only the status. The status goes in before the range, so that placeholders
// are not searched for in foreign text.
QString partialAnswer(int status, const QString &range)
{
    const QString detail = range.isEmpty()
        ? QStringLiteral("Der Server schickt nur einen Teil der Datei (HTTP-Status %1)").arg(status)
        : QStringLiteral("Der Server schickt nur einen Teil der Datei (HTTP-Status %1, Bereich „%2“)")
              .arg(status)
              .arg(foreignText(range));
    return withDetail(QStringLiteral("Unvollständige Antwort"), detail);
}

QString insecureRedirect(const QString &target)
{
    return withDetail(QStringLiteral("Unsichere Weiterleitung abgelehnt"),
                      QStringLiteral("Eine HTTPS-Adresse wird nicht auf die ungeschützte Adresse „%1“ weitergeleitet")
                          .arg(foreignText(target)));
}

// Takes the bare scheme without the colon. unsupportedProtocol passes the one from the address
// last tried.
QString redirectToScheme(QByteArrayView scheme)
{
    return withDetail(QStringLiteral("Protokoll nicht unterstützt"),
                      QStringLiteral("Der Server leitet auf eine „%1“-Adresse weiter; geladen werden nur "
                                     "HTTP- und HTTPS-Adressen")
                          .arg(foreignText(scheme)));
}

QString noResponse()
{
    return QStringLiteral("Keine Antwort vom Server");
}

// Also the report for CURLE_ABORTED_BY_CALLBACK, so a cancellation reads the same whether libcurl
// or the caller notices it first.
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

// Puts a separator between groups of three digits, counted from the right. Numbers of up to four
// digits stay whole: 1234 is unchanged and 1234567 becomes "1 234 567".
QString groupedNumber(qint64 number)
{
    // The sign is taken off first, because it would count as a digit in the length test and in the
    // grouping; it is put back at the end.
    QString digits = QString::number(number < 0 ? -number : number);
    // Goes from right to left, so that an insertion does not shift the places still to come. With
    // 1234567, `at` is 4 and then 1. The loop stops before 0, which keeps 123456 from starting
    // with a separator.
    if (digits.size() > 4)
        for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
            digits.insert(at, QLatin1Char(' '));
    return number < 0 ? QLatin1Char('-') + digits : digits;
}

}
