#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include <curl/curl.h>

// The reports on failed requests: a German cause that the user can act on,
// followed by the technical detail. Every report of the transfer component
// is made here.
namespace TransferErrors {

// A libcurl failure. osErrno is CURLINFO_OS_ERRNO, detail curl's error buffer.
QString curlFailure(CURLcode code, long osErrno, const char *detail);
// A final response that is not a success, such as "404 Not Found".
QString httpStatus(int status, const QByteArray &reason);
// No byte arrived for the whole request time-out.
QString stalled(std::chrono::milliseconds timeout);
// The response's header section grew past what is accepted.
QString oversizedHeader(const QString &detail);
// The request could not be made at all.
QString emptyUrl();
QString invalidUrl(const QString &detail);
QString unsupportedScheme(const QString &scheme);
QString unsupportedOperation(const QString &operation);
// libcurl ended without an error but also without a final response.
QString noResponse();
// Not a failure of the request, but why GetChunk cannot give more.
QString cancelled();
QString noBody();
QString applicationQuits();

}
