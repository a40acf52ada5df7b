// How long a click on "Neu" takes to show its new row, idle or while a
// download runs at full speed. A thread of its own sends real clicks
// through the X server (XTest), as a mouse would, at moments unrelated to
// what the window's thread is doing; the window's thread notes when the
// list has repainted with the new row. With --url the row for that URL is
// ticked and ticked again whenever it is done, and only clicks that began
// and ended during a download count.
//
// Prints, for scripts/bench:
//   result clicks=… median_ms=… worst_ms=… worst_lateness_ms=… bridge=…
//   click_ms … (every click, in order)
#include "bench_support.h"
#include "list/list_handlers.h"
#include "platform/listview/list_view.h"
#include "support/check_box.h"
#include "transfer/internet_transfer.h"
#include "window/varkel.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QPushButton>
#include <QTextStream>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

[[noreturn]] void fail(const QString &why)
{
    bench::fail("click_bench", why);
}

// Sends one click whenever asked, after a random pause, and notes when.
class Clicker {
public:
    Clicker(int x, int y) : x_(x), y_(y), thread_([this] { run(); }) {}
    ~Clicker()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    void request()
    {
        {
            std::lock_guard lock(mutex_);
            requested_ = true;
        }
        wake_.notify_one();
    }
    // When the last click was sent, once it has been.
    std::optional<Clock::time_point> sent() const
    {
        std::lock_guard lock(mutex_);
        return sent_;
    }
    void forget()
    {
        std::lock_guard lock(mutex_);
        sent_.reset();
    }

private:
    void run()
    {
        Display *display = XOpenDisplay(nullptr);
        std::mt19937 random(4711);
        // Longer than the quick spell that input starts in the receive loop, so
        // that each click finds the loop as a first click would.
        std::uniform_int_distribution<int> pauseMs(150, 400);
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || requested_; });
            if (stopping_)
                break;
            requested_ = false;
            lock.unlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs(random)));
            if (display) {
                XTestFakeMotionEvent(display, -1, x_, y_, 0);
                XFlush(display);
            }
            // Noted before the press goes out, so that the window cannot
            // show its row before the click counts as sent.
            lock.lock();
            sent_ = Clock::now();
            lock.unlock();
            if (display) {
                XTestFakeButtonEvent(display, 1, True, 0);
                XTestFakeButtonEvent(display, 1, False, 0);
                XFlush(display);
            }
            lock.lock();
        }
        if (display)
            XCloseDisplay(display);
    }

    const int x_, y_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool requested_ = false;
    bool stopping_ = false;
    std::optional<Clock::time_point> sent_;
    std::thread thread_;
};

// Notes when the list's viewport has finished a paint after rows arrived.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget *viewport) { viewport->installEventFilter(this); }
    bool pending = false;
    std::optional<Clock::time_point> shown;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || !pending)
            return false;
        watched->event(event);  // paint first, then note the time
        pending = false;
        shown = Clock::now();
        return true;
    }
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption clicksOption(QStringLiteral("clicks"), QStringLiteral("Clicks to measure."),
                                          QStringLiteral("count"), QStringLiteral("24"));
    const QCommandLineOption urlOption(QStringLiteral("url"),
                                       QStringLiteral("Download this URL, again and again, meanwhile."),
                                       QStringLiteral("url"));
    parser.addOptions({clicksOption, urlOption});
    parser.process(app);
    bool ok = false;
    const int wanted = parser.value(clicksOption).toInt(&ok);
    if (!ok || wanted < 1)
        fail(QStringLiteral("--clicks wants a count"));
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        fail(QStringLiteral("real clicks need an X server (QT_QPA_PLATFORM=xcb)"));
    const QString url = parser.value(urlOption);

    Varkel window;
    bench::showAndWait(window);
    bench::userPause();
    ListView &list = *window.List();
    InternetTransfer &inet = window.Inet1();
    std::optional<RowId> download;
    if (!url.isEmpty()) {
        window.listHandlers().AddDownload(url);
        download = list.Item(1);
    }
    bench::settle();

    const auto downloading = [&] { return !inet.Tag().isEmpty(); };
    int downloads = 0;
    const auto tick = [&] {
        if (!download || downloading() || !list.Exists(*download))
            return;
        // The finished file is moved aside (scripts/bench removes it), so
        // that the next download does not begin by truncating a gigabyte.
        const QString name = list.SubItem(*download, ColName);
        if (QFile::exists(name))
            QFile::rename(name, QStringLiteral("bench-done-%1-%2").arg(++downloads).arg(name));
        clickCheckBox(list, *download, true);
    };
    // Keep the download going: tick its row again when it is done.
    QTimer keepGoing;
    QObject::connect(&keepGoing, &QTimer::timeout, &app, tick);
    if (download) {
        tick();
        keepGoing.start(1);
    }

    PaintWatch watch(list.viewport());
    const QPoint target = window.Add()->mapToGlobal(window.Add()->rect().center());
    auto clicker = std::make_unique<Clicker>(target.x(), target.y());
    // Only a row that appears after a click was sent is that click's row.
    QObject::connect(&list.rows(), &QAbstractItemModel::rowsInserted, &app, [&] {
        watch.pending = clicker->sent().has_value();
    });

    std::vector<double> samples;
    int discarded = 0;
    bool wasDownloading = false;
    bool finished = false;  // the receive loop keeps timers running after exit()
    bench::LatenessProbe probe;
    QTimer check;
    check.setInterval(0);
    const auto nextClick = [&] {
        watch.shown.reset();
        clicker->forget();
        wasDownloading = downloading();
        clicker->request();
    };
    QObject::connect(&check, &QTimer::timeout, &app, [&] {
        const std::optional<Clock::time_point> sent = clicker->sent();
        if (!sent) {
            wasDownloading = downloading();
            return;
        }
        if (!watch.shown || finished)
            return;
        const double ms = std::chrono::duration<double, std::milli>(*watch.shown - *sent).count();
        if (!download || (wasDownloading && downloading()))
            samples.push_back(ms);
        else
            ++discarded;
        if (int(samples.size()) >= wanted || discarded > 10 * wanted) {
            probe.stop();
            finished = true;
            QCoreApplication::exit(0);
            return;
        }
        nextClick();
    });
    QTimer::singleShot(std::chrono::seconds(120), &app, [] { fail(QStringLiteral("clicks did not show in time")); });

    probe.start();
    check.start();
    nextClick();
    app.exec();
    if (samples.empty())
        fail(QStringLiteral("no click was measured"));

    QTextStream out(stdout);
    out << "result clicks=" << samples.size()
        << " median_ms=" << QString::number(median(samples), 'f', 3)
        << " worst_ms=" << QString::number(*std::max_element(samples.begin(), samples.end()), 'f', 3)
        << " worst_lateness_ms=" << QString::number(probe.worstMs(), 'f', 3)
        << " discarded=" << discarded
        << " bridge=" << (bench::bridgeOn() ? 1 : 0) << '\n';
    out << "click_ms";
    for (double ms : samples)
        out << ' ' << QString::number(ms, 'f', 3);
    out << '\n';
    out.flush();
    std::_Exit(0);  // a download may still be running; its end is not measured
}
