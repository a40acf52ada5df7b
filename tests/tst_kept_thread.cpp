// The kept thread that the transfer component runs its requests on and the
// output file writes its blocks on.
#include "base/kept_thread.h"

#include <QtTest>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {
// What the tasks of one test saw, in the order they ran.
struct Record {
    std::mutex mutex;
    std::vector<int> ran;
    std::vector<std::thread::id> threads;

    void add(int task)
    {
        std::lock_guard lock(mutex);
        ran.push_back(task);
        threads.push_back(std::this_thread::get_id());
    }
};
}

class TstKeptThread : public QObject {
    Q_OBJECT

private slots:
    // A task given while another runs, and more while those wait, are all run,
    // in the order given, on the one thread; the destructor runs what is
    // still queued before the thread ends.
    void tasksGivenMeanwhileAreQueuedInOrder()
    {
        Record record;
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        std::promise<void> firstRunning;
        {
            KeptThread thread;
            thread.run([&, released] {
                firstRunning.set_value();
                released.wait();
                record.add(1);
            });
            firstRunning.get_future().wait();
            for (int task = 2; task <= 5; ++task)
                thread.run([&record, task] { record.add(task); });
            release.set_value();
        }
        QCOMPARE(record.ran, (std::vector<int>{1, 2, 3, 4, 5}));
        for (std::thread::id id : record.threads) {
            QCOMPARE(id, record.threads.front());
            QVERIFY(id != std::this_thread::get_id());
        }
    }

    // A task's captures go before the next task starts: a request's job and
    // a file's block are not kept alive behind the next one.
    void capturesGoBeforeTheNextTask()
    {
        auto held = std::make_shared<int>(0);
        const std::weak_ptr<int> watch = held;
        std::optional<bool> expiredInNext;
        {
            KeptThread thread;
            thread.run([held = std::move(held)] { ++*held; });
            thread.run([&] { expiredInNext = watch.expired(); });
        }
        QVERIFY(expiredInNext.has_value());
        QVERIFY(*expiredInNext);
    }
};

QTEST_GUILESS_MAIN(TstKeptThread)
#include "tst_kept_thread.moc"
