#pragma once

#include "transfer/internet_transfer.h"

#include <chrono>
#include <memory>

// The transfer component over libcurl. Each request runs on a transfer
// thread, which takes the next request once its own has ended (a thread
// still ending a given-up request is never waited for); state reports reach
// the owner's thread as queued events, and the body flows through a bounded
// buffer that GetChunk drains. A request that ended cleanly leaves its
// connection and TLS sessions for the next one (see KeptConnection); every
// request has its own easy handle and is checked on its own all the same.
//
// HTTPS trusts the system's certificate authorities, or those in the file
// that SSL_CERT_FILE names, as programs built on OpenSSL do.
class CurlTransfer : public InternetTransfer {
    Q_OBJECT
public:
    explicit CurlTransfer(QObject *parent = nullptr);
    ~CurlTransfer() override;

    void Execute(const QString &url, const QString &operation) override;
    void ExecuteRange(const QString &url, const RangeRequest &range) override;
    std::optional<QString> RangeRefused() const override;
    QString ResponseScheme() const override;
    void Cancel() override;
    std::optional<QString> GetHeader(const QString &name) override;
    BodyBytes GetChunk(int maxBytes) override;
    QString ResponseInfo() const override;

    // The User-Agent header of the requests that follow; none when empty.
    void setUserAgent(const QByteArray &userAgent);

    // The certificate authorities (PEM) that the requests that follow trust
    // in place of the system's (or SSL_CERT_FILE's); those when empty.
    void setTrustedCertificates(const QByteArray &pem);

    // How long a request may go without receiving a byte (RequestTimeout).
    void setRequestTimeout(std::chrono::milliseconds timeout);
    std::chrono::milliseconds requestTimeout() const;

    static constexpr std::chrono::seconds kDefaultRequestTimeout{60};

private:
    struct State;
    std::unique_ptr<State> d_;
};
