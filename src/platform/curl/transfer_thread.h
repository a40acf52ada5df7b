#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// A thread that runs one request after another and waits between them.
// Starting a thread costs about 0.2 ms on a virtual machine, once for every
// request; a thread whose request has ended takes the next one instead.
class TransferThread {
public:
    // Throws std::system_error when no thread can be started.
    TransferThread() : thread_([this] { serve(); }) {}

    // Waits for the task at hand to end.
    ~TransferThread()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        work_.notify_one();
        thread_.join();
    }

    TransferThread(const TransferThread &) = delete;
    TransferThread &operator=(const TransferThread &) = delete;

    // Runs `task` once the task before it has returned.
    void run(std::function<void()> task)
    {
        {
            std::lock_guard lock(mutex_);
            next_ = std::move(task);
        }
        work_.notify_one();
    }

private:
    void serve()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            work_.wait(lock, [this] { return stopping_ || next_; });
            if (!next_)
                return;
            std::function<void()> task = std::move(next_);
            next_ = nullptr;
            lock.unlock();
            task();
            task = nullptr;  // what it holds goes before the next one is taken
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable work_;
    std::function<void()> next_;
    bool stopping_ = false;
    std::thread thread_;  // last: it starts once the rest is made
};
