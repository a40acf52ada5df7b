#pragma once

#include "platform/curl/body_buffer.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <chrono>
#include <curl/curl.h>
#include <functional>
#include <mutex>
#include <optional>

// One request, shared by the component (window thread) and the thread that
// carries it out. Everything that both sides touch is atomic or locked.
class CurlJob {
public:
    CurlJob(QByteArray url, QByteArray userAgent, QByteArray trustedCertificates, std::chrono::milliseconds timeout,
            std::function<void()> wakeReader)
        : url(std::move(url)),
          userAgent(std::move(userAgent)),
          trustedCertificates(std::move(trustedCertificates)),
          timeout(timeout),
          body(std::move(wakeReader))
    {
    }

    const QByteArray url;
    const QByteArray userAgent;  // none sent when empty
    const QByteArray trustedCertificates;  // PEM; the system's when empty
    const std::chrono::milliseconds timeout;
    BodyBuffer body;

    // Any thread: gives the request up; the thread ends promptly.
    void abort()
    {
        aborted_.store(true);
        body.abort();
        std::lock_guard lock(mutex_);
        if (wakeTarget_)
            curl_multi_wakeup(wakeTarget_);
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
    CURLM *wakeTarget_ = nullptr;  // owned by the transfer thread
    std::optional<QString> failure_;
};
