#pragma once

#include "platform/curl/curl_response_head.h"
#include "platform/curl/request_facts.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <chrono>
#include <curl/curl.h>

// The reports on failed requests: a German cause that the user can act on,
// followed by the specifics in German (host, port, codes, byte counts).
// Every report of the transfer component is made here; libcurl's own
// English texts are never shown.
namespace TransferErrors {

// A libcurl failure, told with what libcurl knows about the request.
QString curlFailure(CURLcode code, const RequestFacts &facts);
// The request could not be set up or started (no thread, a multi error).
QString notStarted();
// libcurl refused one of the options that the program sets on a request:
// the program's own failure, not the server's or the network's.
QString optionRefused(CURLoption option, CURLcode code);
// A final response that is not a success: libcurl's status code and the
// reason phrase as the server sent it, from the server of the address last
// asked (or, for 407, the proxy).
QString httpStatus(const RequestFacts &facts, long status, QByteArrayView reason);
// No byte arrived for the whole request time-out.
QString stalled(const RequestFacts &facts);
// The body's chunked coding breaks after facts.received bytes.
QString brokenChunks(const RequestFacts &facts);
// A response's head grew past what is accepted, in bytes (a whole number of
// KiB) or in fields: one head, or all heads of the download together.
enum class HeadScope { OneHead, AllHeads };
QString oversizedHeader(qsizetype limit, HeadScope scope);
QString tooManyHeaderFields(qsizetype limit, HeadScope scope);
// A line of a response head that cannot be read one way only: the status
// line, or a header field line (of the named field, for a fold); the line
// is quoted when it is known.
QString invalidStatusLine(const RequestFacts &facts, QByteArrayView line);
QString invalidHeaderLine(const RequestFacts &facts, QByteArrayView line, ResponseHead::Fault fault,
                          QByteArrayView field = {});
// A redirect that names two different targets.
QString conflictingRedirects(const RequestFacts &facts, QByteArrayView first, QByteArrayView second);
QString oversizedHeaderLine();
// A head over HTTP/2 that libcurl cannot hold.
QString oversizedHttp2Head(const RequestFacts &facts);
// The request could not be made at all.
QString emptyUrl();
// A character that no address may hold (a blank, a line break, a control
// character) at the 1-based position in the address as typed.
QString badCharacterInUrl(QChar character, qsizetype position);
QString invalidUrl(CURLUcode code);
QString unsupportedScheme(const QString &scheme);
QString unsupportedOperation(const QString &operation);
// The final response's head announces lengths that disagree, or one that
// cannot be checked.
QString conflictingLengths(const QString &announced);
QString invalidLength(const QString &announced);
// A success answer with only part of the file (206, or a Content-Range that
// is not the whole).
QString partialAnswer(int status, const QString &range);
// A download begun over https was to be redirected to `target`, which is not.
QString insecureRedirect(const QString &target);
// A redirect to an address of another scheme than http and https.
QString redirectToScheme(QByteArrayView scheme);
// libcurl ended without an error but also without a final response.
QString noResponse();
// Not a failure of the request, but why GetChunk cannot give more.
QString cancelled();
QString noBody();
QString applicationQuits();

// A count in German writing: digits in groups of three from five digits on.
QString groupedNumber(qint64 number);

}
