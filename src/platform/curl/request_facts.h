#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include <curl/curl.h>

// Where libcurl last asked for a socket, as the socket callback saw it, and
// why the socket could not be made. libcurl knows neither after a failed
// connection: its own errno is that of the connect, and the address it
// reports is that of the last connection made.
struct ConnectAttempt {
    QString ip;           // numeric, as the address was
    long port = 0;        // 0 when no socket was asked for
    int socketError = 0;  // errno of a failed socket()
};

// What libcurl knows about a request when it ends, for a report that names
// the specifics: where it went, how far it got, what a proxy answered.
struct RequestFacts {
    long osErrno = 0;        // of the last socket operation
    QString host;            // of the address last tried
    long port = 0;
    QByteArray scheme;       // of the address last tried, in lower case
    long redirects = 0;      // followed so far
    long connectCode = 0;    // a proxy's answer to CONNECT; 0 when none
    long certificateCheck = 0;  // OpenSSL's verdict on the server's certificate (X509_V_OK, X509_V_ERR_...)
    curl_off_t received = 0; // body bytes of the last response
    curl_off_t expected = -1; // its announced length; -1 when unknown
    std::chrono::milliseconds timeout{0};
    // The proxy that libcurl takes from the environment for this scheme;
    // empty host when none. viaProxy: the failed connection was the one to it.
    QString proxyHost;
    long proxyPort = 0;
    QByteArray proxyVariable;  // the environment variable that names it
    QByteArray proxySetting;   // its value, also where it names no usable proxy
    QByteArray proxyScheme;    // in lower case; empty where the setting does not parse
    bool viaProxy = false;
    bool socketAsked = false;  // a connection was begun at all

    static RequestFacts of(CURL *easy, std::chrono::milliseconds timeout, const ConnectAttempt &attempt = {});
};
