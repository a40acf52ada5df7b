#pragma once

#include "platform/curl/curl_handles.h"

#include <mutex>
#include <optional>

// libcurl's handles of the last request that ended by itself, kept for the
// next one. The multi handle keeps that request's connection open in its
// pool, and the easy handle its TLS sessions, so that the next download
// from the same server needs neither a new connection nor a new TLS
// handshake (libcurl matches host, port and TLS settings before it reuses
// either). Every request sets all its options anew (curl_easy_reset), so
// nothing of one request's settings reaches the next. The handles go from
// one transfer thread to the next under the lock; one thread at a time
// uses them.
class KeptConnection {
public:
    struct Handles {
        CurlMulti multi;
        CurlEasy easy;
    };

    // The kept handles, reset for a new request, or none.
    std::optional<Handles> take()
    {
        std::lock_guard lock(mutex_);
        std::optional<Handles> handles = std::exchange(kept_, std::nullopt);
        if (handles)
            curl_easy_reset(handles->easy.get());
        return handles;
    }
    // Keeps the handles of a request that has ended, in place of any kept before.
    void keep(Handles handles)
    {
        std::optional<Handles> older;
        std::lock_guard lock(mutex_);
        older = std::exchange(kept_, std::move(handles));
    }

private:
    std::mutex mutex_;
    std::optional<Handles> kept_;
};
