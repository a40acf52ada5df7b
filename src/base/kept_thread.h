#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// One thread, started once and kept, that runs the tasks given to it one
// after another. Starting a thread costs about 0.2 ms on a virtual machine;
// a kept one costs that once, not once for every request or every file.
//
// A task given while another runs or waits is queued behind it: tasks run in
// the order they were given, none is dropped or replaced. What a task holds
// (its captures) is let go of before the next one starts. A task must not
// throw.
class KeptThread {
public:
    using Task = std::function<void()>;

    // Throws std::system_error when no thread can be started.
    KeptThread();
    // Runs every task given, then ends the thread.
    ~KeptThread();

    KeptThread(const KeptThread &) = delete;
    KeptThread &operator=(const KeptThread &) = delete;

    // Any thread: queues `task` behind those given before it.
    void run(Task task);

private:
    void serve();

    std::mutex mutex_;
    std::condition_variable work_;
    std::deque<Task> tasks_;
    bool stopping_ = false;
    std::thread thread_;  // last: it starts once the rest is made
};
