/*
 * Answers HTTPS requests on the loopback address with prepared bytes, using a fresh key and a
 * self-signed certificate for each fixture. The constructor builds the OpenSSL context first and
 * starts the listener last, which then passes sockets to serveConnection. There the handshake
 * settles the protocol through ALPN: HTTP/2 clients get the one answer set for them, HTTP/1.1
 * clients the raw answer whose index is in the path. Answers and counters are shared between the
 * test and the serving code under mutex_, so answers can be added while connections are open.
 */
#include "support/tls_fixture.h"

#include "base/thread_signals.h"
#include "support/http2_answer.h"

#include <QList>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <stdexcept>
#include <sys/socket.h>

namespace {
constexpr qsizetype kMaxRequestHead = 64 * 1024;
constexpr long kValidSeconds = 24 * 60 * 60;
// Set for both directions on the socket; a read or write that runs out returns 0 or less and is
// handled like a closed connection.
constexpr timeval kSocketTimeout{10, 0};  // a silent client does not hold the server

// Free must return void, which is why the BIO alias uses BIO_free_all: BIO_free returns an int and
// would not fit.
template <typename T, void (*Free)(T *)>
struct Freer {
    void operator()(T *p) const { Free(p); }
};
using Key = std::unique_ptr<EVP_PKEY, Freer<EVP_PKEY, EVP_PKEY_free>>;
using OwnedCertificate = std::unique_ptr<X509, Freer<X509, X509_free>>;
using Context = std::unique_ptr<SSL_CTX, Freer<SSL_CTX, SSL_CTX_free>>;
using Connection = std::unique_ptr<SSL, Freer<SSL, SSL_free>>;
using Extension = std::unique_ptr<X509_EXTENSION, Freer<X509_EXTENSION, X509_EXTENSION_free>>;
using Memory = std::unique_ptr<BIO, Freer<BIO, BIO_free_all>>;

// Used while the fixture is being set up; serveConnection never throws through it, but just ends
// the connection when something fails.
void require(bool ok, const char *what)
{
    if (!ok)
        throw std::runtime_error(std::string("test TLS server: ") + what);
}

// A self-signed certificate, for 127.0.0.1 unless it is to name another.
OwnedCertificate makeCertificate(EVP_PKEY *key, TlsFixture::Certificate kind)
{
    const bool expired = kind == TlsFixture::Certificate::Expired;
    const char *const subject = kind == TlsFixture::Certificate::OtherName ? "other.example" : "127.0.0.1";
    const char *const altName = kind == TlsFixture::Certificate::OtherName ? "DNS:other.example" : "IP:127.0.0.1";
    OwnedCertificate certificate(X509_new());
    require(certificate != nullptr, "no certificate");
    X509 *c = certificate.get();
    // The field counts from zero, so 2 means X.509 v3, the version that allows the extensions
    // added below.
    X509_set_version(c, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(c), 1);
    // An expired certificate ran from 48 to 24 hours ago. The others start 60 seconds in the past,
    // so that they are already valid at the first handshake.
    X509_gmtime_adj(X509_getm_notBefore(c), expired ? -2 * kValidSeconds : -60);
    X509_gmtime_adj(X509_getm_notAfter(c), expired ? -kValidSeconds : kValidSeconds);
    X509_set_pubkey(c, key);
    X509_NAME *name = X509_get_subject_name(c);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>(subject), -1,
                               -1, 0);
    // Issuer and subject are the same name, and the key below signs its own certificate: that
    // makes it self-signed.
    X509_set_issuer_name(c, name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, c, c, nullptr, nullptr, 0);
    // Clients match an IP address against IP entries and a host name against DNS entries, hence
    // the two forms of altName. CA:TRUE lets a client take the certificate itself as its trust
    // anchor.
    for (const auto &[nid, value] : {std::pair{NID_subject_alt_name, altName},
                                     std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
        const Extension extension(X509V3_EXT_conf_nid(nullptr, &context, nid, value));
        require(extension && X509_add_ext(c, extension.get(), -1) == 1, "no extension");
    }
    // Signing comes last because the signature covers all fields and extensions set before it.
    require(X509_sign(c, key, EVP_sha256()) > 0, "cannot sign");
    return certificate;
}

// HTTP/2 when the client offers it.
int selectHttp2(const unsigned char **out, unsigned char *outSize, const unsigned char *in, unsigned inSize)
{
    // ALPN's wire format: a length byte, then the name. It is static because the selected pointer
    // may lead into it after this function has returned.
    static const unsigned char kHttp2[] = {2, 'h', '2'};
    unsigned char *selected = nullptr;
    // Without an overlap OpenSSL still sets `selected`, so only the return value tells whether h2
    // was agreed. NOACK lets the handshake go on without ALPN.
    if (SSL_select_next_proto(&selected, outSize, kHttp2, sizeof kHttp2, in, inSize) != OPENSSL_NPN_NEGOTIATED)
        return SSL_TLSEXT_ERR_NOACK;
    *out = selected;
    return SSL_TLSEXT_ERR_OK;
}

bool sendAll(SSL *ssl, const QByteArray &bytes)
{
    for (qsizetype at = 0; at < bytes.size();) {
        const int n = SSL_write(ssl, bytes.constData() + at, int(bytes.size() - at));
        if (n <= 0)
            return false;
        at += n;
    }
    return true;
}

// Reads the client's preface and frames up to its request, sends the answer
// and waits for the client to close, which the answer's GOAWAY asks for.
void serveHttp2(SSL *ssl, const QByteArray &answer)
{
    QByteArray received;
    char buffer[4096];
    std::optional<quint32> stream;
    // The whole input is examined again after each read, since a frame may arrive in pieces.
    // Reaching the size limit without a request leaves stream empty, and nothing is sent.
    while (!(stream = Http2Answer::requestStream(received)) && received.size() < kMaxRequestHead) {
        const int n = SSL_read(ssl, buffer, sizeof buffer);
        if (n <= 0)
            return;
        received.append(buffer, n);
    }
    if (!stream || !sendAll(ssl, Http2Answer::frames(answer, *stream)))
        return;
    // Closing a socket with unread input can reset the connection and cost the client the answer,
    // so late frames are read and dropped until it closes or the timeout strikes.
    while (SSL_read(ssl, buffer, sizeof buffer) > 0) {
    }
}

QByteArray pemOf(X509 *certificate)
{
    const Memory memory(BIO_new(BIO_s_mem()));
    require(memory && PEM_write_bio_X509(memory.get(), certificate) == 1, "no PEM");
    char *data = nullptr;
    const long size = BIO_get_mem_data(memory.get(), &data);
    // Copies the bytes, as data points into the BIO that is freed on return.
    return QByteArray(data, size);
}
}

struct TlsFixture::Tls {
    Context context;
};

TlsFixture::TlsFixture(Certificate kind, Connections connections)
    : tls_(std::make_unique<Tls>()), kept_(connections)
{
    const Key key(EVP_EC_gen("P-256"));
    require(key != nullptr, "no key");
    const OwnedCertificate certificate = makeCertificate(key.get(), kind);
    certificatePem_ = pemOf(certificate.get());
    tls_->context.reset(SSL_CTX_new(TLS_server_method()));
    require(tls_->context && SSL_CTX_use_certificate(tls_->context.get(), certificate.get()) == 1 &&
                SSL_CTX_use_PrivateKey(tls_->context.get(), key.get()) == 1,
            "no context");
    // HTTP/1.1, as a server without ALPN, until HTTP/2 is asked for.
    SSL_CTX_set_alpn_select_cb(
        tls_->context.get(),
        [](SSL *, const unsigned char **out, unsigned char *outSize, const unsigned char *in, unsigned inSize,
           void *self) {
            // Asked at each handshake that offers ALPN, so answerHttp2() affects later connections
            // without a new context. It locks mutex_, which therefore must not be held around
            // SSL_accept.
            return static_cast<TlsFixture *>(self)->http2Answer() ? selectHttp2(out, outSize, in, inSize)
                                                                  : SSL_TLSEXT_ERR_NOACK;
        },
        this);
    // Only now, with the certificate in place, is anything accepted.
    listener_ = std::make_unique<LoopbackListener>([this](int fd) { serveConnection(fd); });
}

// Defined here, where Tls is a complete type that unique_ptr can delete.
TlsFixture::~TlsFixture() = default;

QString TlsFixture::url(const QString &path) const
{
    // The path goes in last, so that an escape such as %20 in it is not taken for a placeholder.
    return QStringLiteral("https://127.0.0.1:%1%2").arg(listener_->port()).arg(path);
}

QString TlsFixture::addRawAnswer(const QByteArray &answer)
{
    std::lock_guard lock(mutex_);
    rawAnswers_.push_back(answer);
    // The first answer gets /raw/0, the second /raw/1; answers are only appended, so a path keeps
    // its meaning.
    return QStringLiteral("/raw/%1").arg(rawAnswers_.size() - 1);
}

int TlsFixture::connections() const
{
    std::lock_guard lock(mutex_);
    return connections_;
}

int TlsFixture::resumedSessions() const
{
    std::lock_guard lock(mutex_);
    return resumed_;
}

quint16 TlsFixture::port() const
{
    return listener_->port();
}

void TlsFixture::answerHttp2(const QByteArray &answer)
{
    std::lock_guard lock(mutex_);
    http2Answer_ = answer;
}

std::optional<QByteArray> TlsFixture::http2Answer() const
{
    std::lock_guard lock(mutex_);
    return http2Answer_;
}

void TlsFixture::serveConnection(int fd)
{
    // OpenSSL writes to the socket without MSG_NOSIGNAL: a client that
    // refuses the certificate and closes must not end the test with SIGPIPE.
    blockSignalOnThisThread(SIGPIPE);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &kSocketTimeout, sizeof kSocketTimeout);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &kSocketTimeout, sizeof kSocketTimeout);
    const Connection ssl(SSL_new(tls_->context.get()));
    if (ssl && SSL_set_fd(ssl.get(), fd) == 1 && SSL_accept(ssl.get()) == 1) {
        {
            // Counts completed handshakes, not accepted sockets. The lock ends before serving,
            // which can wait on the client for seconds and needs the mutex again.
            std::lock_guard lock(mutex_);
            ++connections_;
            if (SSL_session_reused(ssl.get()))
                ++resumed_;
        }
        const unsigned char *protocol = nullptr;
        unsigned protocolSize = 0;
        SSL_get0_alpn_selected(ssl.get(), &protocol, &protocolSize);
        if (QByteArrayView(reinterpret_cast<const char *>(protocol), qsizetype(protocolSize)) == "h2") {
            serveHttp2(ssl.get(), http2Answer().value_or(QByteArray()));
            SSL_shutdown(ssl.get());
            ERR_clear_error();
            return;
        }
        // Kept across requests: bytes that follow one head may already begin the next.
        QByteArray received;
        char buffer[4096];
        for (;;) {
            while (!received.contains("\r\n\r\n") && received.size() < kMaxRequestHead) {
                const int n = SSL_read(ssl.get(), buffer, sizeof buffer);
                if (n <= 0)
                    break;
                received.append(buffer, n);
            }
            // Still missing after a close, a timeout or an oversized head; each ends the
            // connection.
            const qsizetype end = received.indexOf("\r\n\r\n");
            if (end < 0)
                break;
            // The query is no part of the answer's path: "?again" leads to the same answer.
            const QString path = QString::fromLatin1(received.left(end).split(' ').value(1)).section('?', 0, 0);
            received.remove(0, end + 4);
            // Stays in place for unknown paths, and its Connection header ends even a kept
            // connection.
            QByteArray answer = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            {
                std::lock_guard lock(mutex_);
                // For "/raw/1?again" the path is "/raw/1" and the index 1; other prefixes give -1.
                const qsizetype index = path.startsWith(QLatin1String("/raw/")) ? path.mid(5).toLongLong() : -1;
                if (index >= 0 && index < qsizetype(rawAnswers_.size()))
                    answer = rawAnswers_[size_t(index)];
            }
            bool sent = true;
            for (qsizetype at = 0; at < answer.size();) {
                const int n = SSL_write(ssl.get(), answer.constData() + at, int(answer.size() - at));
                if (n <= 0) {
                    sent = false;
                    break;
                }
                at += n;
            }
            // Only the lowercased head is searched, so the same words in a body do not close the
            // connection.
            const QByteArray head = answer.left(answer.indexOf("\r\n\r\n")).toLower();
            if (!sent || kept_ == Connections::OnePerRequest || head.contains("\r\nconnection: close"))
                break;
        }
        SSL_shutdown(ssl.get());
    }
    ERR_clear_error();
}
