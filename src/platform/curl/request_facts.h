#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include <curl/curl.h>

// What libcurl knows about a request when it ends, for a report that names
// the specifics: where it went, how far it got, what a proxy answered.
struct RequestFacts {
    long osErrno = 0;        // of the last socket operation
    QString host;            // of the address last tried
    long port = 0;
    QByteArray scheme;       // of the address last tried, in lower case
    long redirects = 0;      // followed so far
    long connectCode = 0;    // a proxy's answer to CONNECT; 0 when none
    curl_off_t received = 0; // body bytes of the last response
    curl_off_t expected = -1; // its announced length; -1 when unknown
    std::chrono::milliseconds timeout{0};

    static RequestFacts of(CURL *easy, std::chrono::milliseconds timeout);
};
