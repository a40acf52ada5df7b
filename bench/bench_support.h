// Measuring helpers shared by the benchmark programs (header only, so that
// the plain comparison program needs nothing of Tobrin's).
#pragma once

#include <QAccessible>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

namespace bench {

// A field of /proc/self/status in KiB (VmHWM, VmRSS), or -1.
inline qint64 statusKib(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// CPU seconds used, by the calling thread (RUSAGE_THREAD) or by the whole
// process (RUSAGE_SELF).
inline double cpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

[[noreturn]] inline void fail(const char *program, const QString &why)
{
    std::fprintf(stderr, "%s: %s\n", program, qPrintable(why));
    std::fflush(stderr);
    std::_Exit(1);  // a run that went wrong leaves no half-closed window behind
}

// A count option's value, at least `least`.
inline int countOf(const QCommandLineParser &parser, const QCommandLineOption &option, const char *program,
                   int least)
{
    bool ok = false;
    const int count = parser.value(option).toInt(&ok);
    if (!ok || count < least)
        fail(program, QStringLiteral("--%1 wants a count").arg(option.names().constFirst()));
    return count;
}

// The list programs' --rows option: a count of at least `least`.
inline int rowsOption(const QCoreApplication &app, const char *program, const QString &description,
                      const QString &byDefault, int least)
{
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption rows(QStringLiteral("rows"), description, QStringLiteral("count"), byDefault);
    parser.addOption(rows);
    parser.process(app);
    return countOf(parser, rows, program, least);
}

// Shows the window and waits until the platform has exposed it.
inline void showAndWait(QWidget &window)
{
    window.show();
    QElapsedTimer shown;
    shown.start();
    QTimer wake;  // looks again now and then, should no event come
    wake.start(50);
    while (!(window.windowHandle() && window.windowHandle()->isExposed()) && shown.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

// Runs the event loop for `ms`, asleep between events as the program's own.
inline void pauseFor(int ms)
{
    QEventLoop pause;
    QTimer::singleShot(ms, &pause, &QEventLoop::quit);
    pause.exec();
}

// The moment a user takes after the window appears before starting the
// first download; the program loads its transfer module meanwhile.
inline void userPause()
{
    pauseFor(1000);
}

// Runs the event loop until nothing is left to do, repaints included, as
// the user waits for the window to show the result of an action.
inline void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

inline bool bridgeOn()
{
    return QAccessible::isActive();
}

// The worst lateness of a repeating timer: the longest gap between two
// firings beyond the timer's interval.
class LatenessProbe : public QObject {
public:
    static constexpr int kTimerMs = 5;

    LatenessProbe()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(kTimerMs);
        connect(&timer_, &QTimer::timeout, this, [this] {
            note(clock_.nsecsElapsed());
            ++ticks_;
        });
    }
    void start()
    {
        clock_.start();
        last_ = 0;
        timer_.start();
    }
    // Also counts the wait from the last firing up to now.
    void stop()
    {
        note(clock_.nsecsElapsed());
        timer_.stop();
    }
    double worstMs() const { return double(std::max<qint64>(worstNs_, 0)) / 1e6; }
    // When the worst wait began, in seconds from the start.
    double worstAtSeconds() const { return double(worstAtNs_) / 1e9; }
    int ticks() const { return ticks_; }

private:
    void note(qint64 now)
    {
        const qint64 late = now - last_ - qint64(kTimerMs) * 1000000;
        if (late > worstNs_) {
            worstNs_ = late;
            worstAtNs_ = last_;
        }
        last_ = now;
    }

    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 worstNs_ = 0;
    qint64 worstAtNs_ = 0;
    int ticks_ = 0;
};

}  // namespace bench

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QStringList>
#include <QTextStream>
#include <algorithm>
#include <functional>
#include <random>
#include <utility>
#include <vector>

namespace bench {

// The URLs of a long list, in the shuffled order a user gathers them, the
// same in every program and run.
inline QStringList listUrls(int count)
{
    QStringList urls;
    urls.reserve(count);
    for (int i = 0; i < count; ++i)
        urls << QStringLiteral("http://127.0.0.1/files/download-%1.bin").arg(i, 5, 10, QLatin1Char('0'));
    std::mt19937 random(20261218);
    std::shuffle(urls.begin(), urls.end(), random);
    return urls;
}

// A Progress value for the i-th row, as after downloads of all sizes.
inline QString listProgress(int i)
{
    return QString::number((quint64(i) * 2654435761u) % 100000000u);
}

// Seconds that a list step takes until the window has caught up with it.
inline double timedStep(const std::function<void()> &step)
{
    QElapsedTimer clock;
    clock.start();
    step();
    settle();
    return double(clock.nsecsElapsed()) / 1e9;
}

// The user of the list benchmarks on the X display: bench/list_driver, a
// program of its own that drags texts onto the window and clicks and types
// through the X server. Each request is answered once done; the window's
// event loop runs meanwhile, since the window takes part in a drag.
class ListDriver {
public:
    ListDriver()
    {
        process_.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/list_driver"));
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start();
        if (!process_.waitForStarted())
            fail("list driver", process_.program() + QStringLiteral(" did not start"));
    }
    ~ListDriver()
    {
        process_.closeWriteChannel();
        process_.waitForFinished();
    }
    // Drags `text` onto the top-level window at the root position of the
    // widget's centre and drops it; true when the window took it.
    bool drop(const QWidget &widget, const QString &text)
    {
        const QPoint at = widget.mapToGlobal(widget.rect().center());
        return ask(QStringLiteral("drop %1 %2 %3 %4").arg(widget.window()->winId()).arg(at.x()).arg(at.y()).arg(text))
            == "dropped 1";
    }
    void click(const QWidget &widget)
    {
        const QPoint at = widget.mapToGlobal(widget.rect().center());
        ask(QStringLiteral("click %1 %2").arg(at.x()).arg(at.y()));
    }
    // One key: a character, or "Return".
    void key(const QString &name) { ask(QStringLiteral("key ") + name); }

private:
    QByteArray ask(const QString &request)
    {
        process_.write(request.toUtf8() + '\n');
        while (!process_.canReadLine()) {
            if (process_.state() != QProcess::Running)
                fail("list driver", QStringLiteral("ended during: ") + request);
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        return process_.readLine().trimmed();
    }

    QProcess process_;
};

// Whether the window is on an X display, where the list driver can act.
inline bool onX()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// Runs the event loop until `done` holds, then until the window has caught
// up. It waits for events rather than spinning, so that the window thread's
// CPU time is what the window did.
template <typename Done>
void settleUntil(Done done)
{
    QElapsedTimer waited;
    waited.start();
    QTimer wake;  // looks again now and then, should no event come
    wake.start(100);
    while (!done()) {
        if (waited.elapsed() > 30000)
            fail("list bench", QStringLiteral("the window did not get there within 30 s"));
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    settle();
}

// The window thread's CPU seconds and the wall-clock seconds of adds, per
// row.
struct PerRow {
    double cpu = -1, wall = -1;
};

// What a list program measured, printed as the one line scripts/bench reads:
//   result program=… rows=… add_s=… drop_row_cpu_s=… drop_row_s=…
//          neu_row_cpu_s=… neu_row_s=… sort_progress_s=… sort_url_s=…
//          remove_s=… bytes_per_row=… left=… bridge=…
// The drop_ and neu_ figures are per row added on top of the rows, in CPU
// seconds of the window thread and in wall-clock seconds (-1 off X); the
// sorts and the removal act on all rows, those included.
struct ListFigures {
    int rows = 0;
    double add = 0;
    PerRow drop, neu;
    double sortProgress = 0, sortUrl = 0, remove = 0;
    qint64 rssGrowthKib = 0;  // while the rows were added
    int left = 0;             // rows still there after the removal
};

// Rows added by drops, and by the Add button and typing, on top of the list.
constexpr int kDroppedRows = 200;
constexpr int kTypedRows = 50;

// The URLs of the rows added on top of a list of `rows`: each new, and each
// placed somewhere among listUrls(rows) in the list's order.
inline QStringList addedUrls(int count, int rows)
{
    QStringList urls;
    urls.reserve(count);
    std::mt19937 random(20261219);
    for (int i = 0; i < count; ++i)
        urls << QStringLiteral("http://127.0.0.1/files/download-%1-%2.bin")
                    .arg(int(random() % unsigned(std::max(rows, 1))), 5, 10, QLatin1Char('0'))
                    .arg(i);
    return urls;
}

// The line editor that has the focus, or none.
inline QLineEdit *focusedEditor()
{
    return qobject_cast<QLineEdit *>(QApplication::focusWidget());
}

// What a list program tells addAsUsersDo about itself.
struct UserAdds {
    int rows;                                 // the list's rows before these adds
    QWidget *dropTarget;                      // where texts are dropped
    QWidget *addButton;                       // "Neu"
    std::function<int()> rowCount;
    std::function<QString()> currentUrl;      // the current row's URL, empty for none
};

// The window thread's CPU and the wall-clock time of adds, summed one add
// at a time.
class AddClock {
public:
    template <typename Add>
    void time(Add add)
    {
        const double cpuBefore = cpuSeconds(RUSAGE_THREAD);
        QElapsedTimer clock;
        clock.start();
        add();
        settle();
        cpu_ += cpuSeconds(RUSAGE_THREAD) - cpuBefore;
        wall_ += double(clock.nsecsElapsed()) / 1e9;
        ++adds_;
    }
    PerRow perRow() const { return adds_ ? PerRow{cpu_ / adds_, wall_ / adds_} : PerRow{}; }

private:
    double cpu_ = 0, wall_ = 0;
    int adds_ = 0;
};

// The figures per row of the adds onto one list.
struct AddFigures {
    PerRow dropped, typed;
};

// On top of each list: kDroppedRows rows dropped one by one from another
// program, then kTypedRows added with "Neu", the URL typed and Enter, each
// added once the list shows it (a new current row with its URL and the
// editor closed); the figures per row of each. Lists take turns add by add,
// so that their figures are taken side by side, a fraction of a second
// apart: this machine's speed drifts by a tenth within seconds.
inline std::vector<AddFigures> addAsUsersDo(const std::vector<UserAdds> &lists, const char *program)
{
    ListDriver driver;
    std::vector<QStringList> more;
    for (const UserAdds &list : lists)
        more.push_back(addedUrls(kDroppedRows + kTypedRows, list.rows));
    std::vector<AddClock> drops(lists.size()), typing(lists.size());
    for (int i = 0; i < kDroppedRows; ++i) {
        for (size_t l = 0; l < lists.size(); ++l) {
            const UserAdds &list = lists[l];
            const int before = list.rowCount();
            drops[l].time([&] {
                if (!driver.drop(*list.dropTarget, more[l][i]))
                    fail(program, QStringLiteral("the list refused a drop"));
                settleUntil([&] { return list.rowCount() > before; });
            });
        }
    }
    for (int i = kDroppedRows; i < kDroppedRows + kTypedRows; ++i) {
        for (size_t l = 0; l < lists.size(); ++l) {
            const UserAdds &list = lists[l];
            const QString &url = more[l][i];
            // The keys go to the active window, as to the one a user
            // clicked on; making it so is not part of the add.
            QWidget *window = list.addButton->window();
            window->activateWindow();
            settleUntil([&] { return QApplication::activeWindow() == window; });
            typing[l].time([&] {
                driver.click(*list.addButton);
                settleUntil([] { return focusedEditor() != nullptr; });
                // Key by key, each once the editor shows the one before, as
                // a user types. A burst of keys would be handled in as many
                // turns of the event loop as the timing happened to give,
                // each turn painting once, at a cost that varied by half
                // from run to run.
                for (qsizetype keys = 1; keys <= url.size(); ++keys) {
                    driver.key(url.at(keys - 1));
                    settleUntil([&] {
                        const QLineEdit *editor = focusedEditor();
                        return editor && editor->text() == url.first(keys);
                    });
                }
                driver.key(QStringLiteral("Return"));
                settleUntil([&] { return list.currentUrl() == url && !focusedEditor(); });
            });
        }
    }
    std::vector<AddFigures> figures;
    for (size_t l = 0; l < lists.size(); ++l)
        figures.push_back({drops[l].perRow(), typing[l].perRow()});
    return figures;
}

inline void printListResult(const char *program, const ListFigures &figures)
{
    QTextStream out(stdout);
    out << "result program=" << program << " rows=" << figures.rows
        << " add_s=" << QString::number(figures.add, 'f', 6)
        << " drop_row_cpu_s=" << QString::number(figures.drop.cpu, 'f', 6)
        << " drop_row_s=" << QString::number(figures.drop.wall, 'f', 6)
        << " neu_row_cpu_s=" << QString::number(figures.neu.cpu, 'f', 6)
        << " neu_row_s=" << QString::number(figures.neu.wall, 'f', 6)
        << " sort_progress_s=" << QString::number(figures.sortProgress, 'f', 6)
        << " sort_url_s=" << QString::number(figures.sortUrl, 'f', 6)
        << " remove_s=" << QString::number(figures.remove, 'f', 6)
        << " bytes_per_row=" << figures.rssGrowthKib * 1024 / figures.rows
        << " left=" << figures.left
        << " bridge=" << (bridgeOn() ? 1 : 0) << '\n';
    out.flush();
}

}  // namespace bench
