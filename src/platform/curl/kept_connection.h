#pragma once

#include "platform/curl/curl_handles.h"

#include <array>
#include <memory>
#include <mutex>
#include <new>
#include <utility>

// What a request that ended cleanly leaves for the next one, so that the
// next download from the same server needs neither a new connection nor a
// new TLS handshake: libcurl's multi handle, whose pool keeps the
// connections of the requests made through it (and whose name cache keeps
// their addresses), and a share object that keeps TLS sessions for the
// connections that are made anew. libcurl matches host, port and TLS
// settings before it reuses either.
//
// Never an easy handle: every request makes its own and cleans it up before
// it leaves the rest. An easy handle carries over what its last transfer
// left (curl_easy_reset or not): Debian 12's libcurl 7.88 reads a header
// of the earlier transfer after it was freed, and refuses options on a
// handle whose transfer failed early.
//
// A request that failed or was given up leaves nothing, and the one after
// it starts afresh: no connection, session or cached address of a failure
// reaches the next request. One request at a time has the kept session; it
// goes from one transfer thread to the next under the lock.
class KeptConnection {
public:
    class Session {
    public:
        // Throws std::bad_alloc when libcurl cannot make one.
        Session() : share_(curl_share_init()), multi_(curl_multi_init())
        {
            if (!share_ || !multi_ ||
                curl_share_setopt(share_.get(), CURLSHOPT_LOCKFUNC, &Session::lock) != CURLSHE_OK ||
                curl_share_setopt(share_.get(), CURLSHOPT_UNLOCKFUNC, &Session::unlock) != CURLSHE_OK ||
                curl_share_setopt(share_.get(), CURLSHOPT_USERDATA, this) != CURLSHE_OK ||
                curl_share_setopt(share_.get(), CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION) != CURLSHE_OK)
                throw std::bad_alloc();
        }
        Session(const Session &) = delete;
        Session &operator=(const Session &) = delete;

        CURLM *multi() const { return multi_.get(); }
        CURLSH *share() const { return share_.get(); }

    private:
        // The share is used by one request at a time; the locks make that
        // safe also for a thread that takes it over.
        static void lock(CURL *, curl_lock_data data, curl_lock_access, void *self)
        {
            static_cast<Session *>(self)->locks_[index(data)].lock();
        }
        static void unlock(CURL *, curl_lock_data data, void *self)
        {
            static_cast<Session *>(self)->locks_[index(data)].unlock();
        }
        static size_t index(curl_lock_data data)
        {
            return data > CURL_LOCK_DATA_NONE && data < CURL_LOCK_DATA_LAST ? size_t(data) : 0;
        }

        // In this order, so that the connections go before the sessions,
        // and the locks last.
        std::array<std::mutex, CURL_LOCK_DATA_LAST> locks_;
        CurlShare share_;
        CurlMulti multi_;
    };

    // The kept session, or a new one. Throws std::bad_alloc.
    std::unique_ptr<Session> take()
    {
        {
            std::lock_guard lock(mutex_);
            if (kept_)
                return std::move(kept_);
        }
        return std::make_unique<Session>();
    }
    // Keeps the session of a request that ended cleanly, in place of any
    // kept before; its easy handle is gone already.
    void keep(std::unique_ptr<Session> session)
    {
        std::unique_ptr<Session> older;
        std::lock_guard lock(mutex_);
        older = std::exchange(kept_, std::move(session));
    }

private:
    std::mutex mutex_;
    std::unique_ptr<Session> kept_;
};
