#pragma once

#include "platform/curl/body_buffer.h"
#include "platform/curl/kept_connection.h"
#include "transfer/internet_transfer.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <curl/curl.h>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

// One request, shared by the component (window thread) and the thread that
// carries it out. Everything that both sides touch is atomic or locked.
class CurlJob {
public:
    struct Settings {
        QByteArray userAgent;  // none sent when empty
        QByteArray trustedCertificates;  // PEM; see trustedCertificateFile when empty
        QByteArray trustedCertificateFile;  // a PEM file; the system's when empty too
        std::chrono::milliseconds timeout{0};
    };

    CurlJob(QByteArray url, const Settings &settings, std::shared_ptr<KeptConnection> connection,
            std::function<void()> wakeReader, std::optional<RangeRequest> range = std::nullopt)
        : url(std::move(url)),
          range(std::move(range)),
          userAgent(settings.userAgent),
          trustedCertificates(settings.trustedCertificates),
          trustedCertificateFile(settings.trustedCertificateFile),
          timeout(settings.timeout),
          connection(std::move(connection)),
          body(std::move(wakeReader))
    {
    }

    const QByteArray url;
    // Set for a request for the rest of a body.
    const std::optional<RangeRequest> range;
    const QByteArray userAgent;
    const QByteArray trustedCertificates;
    const QByteArray trustedCertificateFile;
    const std::chrono::milliseconds timeout;
    // The component's, shared by all its requests; never null.
    const std::shared_ptr<KeptConnection> connection;
    BodyBuffer body;

    // Any thread: gives the request up; the thread ends promptly.
    void abort()
    {
        aborted_.store(true);
        body.abort();
        std::lock_guard lock(mutex_);
        if (wakeTarget_)
            curl_multi_wakeup(wakeTarget_);
        abortedWake_.notify_all();
    }
    bool aborted() const { return aborted_.load(); }

    // The report on the failed request; the first one recorded stands.
    void setFailure(const QString &report)
    {
        std::lock_guard lock(mutex_);
        if (!failure_)
            failure_ = report;
    }
    std::optional<QString> failure() const
    {
        std::lock_guard lock(mutex_);
        return failure_;
    }

    // Transfer thread, before the response is told complete: the scheme it
    // came over, and for a range request why the body is the whole file
    // (none when it is the rest).
    void setAnswer(QByteArray scheme, std::optional<QString> whole)
    {
        std::lock_guard lock(mutex_);
        scheme_ = std::move(scheme);
        whole_ = std::move(whole);
    }
    QByteArray scheme() const
    {
        std::lock_guard lock(mutex_);
        return scheme_;
    }
    std::optional<QString> whole() const
    {
        std::lock_guard lock(mutex_);
        return whole_;
    }
    // Transfer thread: the answer to a range request does not continue the
    // file, for this reason; the request ends without a failure, and the
    // file is to be asked for whole.
    void setAskAgain(QString why)
    {
        std::lock_guard lock(mutex_);
        askAgain_ = std::move(why);
    }
    std::optional<QString> askAgain() const
    {
        std::lock_guard lock(mutex_);
        return askAgain_;
    }

    // Transfer thread: waits this long, or until the request is given up.
    void pause(std::chrono::milliseconds duration)
    {
        std::unique_lock lock(mutex_);
        abortedWake_.wait_for(lock, duration, [this] { return aborted_.load(); });
    }

    // Transfer thread: the multi handle that abort() wakes, or null.
    void setWakeTarget(CURLM *multi)
    {
        std::lock_guard lock(mutex_);
        wakeTarget_ = multi;
    }

    // Transfer thread, last thing it does: it can be joined without waiting.
    void markExited() { exited_.store(true); }
    bool exited() const { return exited_.load(); }

private:
    std::atomic<bool> aborted_{false};
    std::atomic<bool> exited_{false};
    mutable std::mutex mutex_;
    std::condition_variable abortedWake_;
    CURLM *wakeTarget_ = nullptr;  // owned by the transfer thread
    std::optional<QString> failure_;
    QByteArray scheme_;
    std::optional<QString> whole_;
    std::optional<QString> askAgain_;
};
