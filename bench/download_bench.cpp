// Downloads through the program's own window, as a user makes them: the
// window is shown, a row is added for each URL, and each is ticked in turn,
// the next once the one before says "Fertig". Everything in between (the
// real libcurl component, the receive loop with its yield per chunk, the
// Progress cell, the output file) is the program's own code.
//
// With --key a row is ticked as a user at the keyboard ticks it: the list
// has the focus, the row is made current and a real Space key goes through
// the X server (XTest). Otherwise the check box is ticked as a click does.
// With --reader an accessibility client (bench/screen_reader.py) is started
// first and has read the whole window before the first tick; it listens to
// the window's events throughout, as a screen reader does.
//
// Prints one line of key=value pairs for scripts/bench:
//   result seconds=… bytes=… progress=… peak_rss_kib=… start_rss_kib=… end_rss_kib=…
//          worst_lateness_ms=… worst_at_s=… timer_ticks=… yield_interval_us=…
//          main_cpu_s=… process_cpu_s=… reader_cpu_s=… reader_events=…
//          position=… rows=… files=… bridge=… key=… key_x_wait_s=…
//          key_reader_wait_s=… to_open_s=… key_to_request_s=…
//          key_program_s=… file=…
// seconds runs from the first tick to the last "Fertig"; with keys, from the
// first key's arrival in the program (key_x_wait_s is the time that all keys
// took from XTest to the program, key_reader_wait_s the time they waited in
// the program for the screen reader's check before the list got them, both
// included in seconds but the first; key_reader_wait_max_s the longest
// one key waited); end_rss_kib is the resident memory
// half a second after it, when the download's threads have let go of what
// they held (start_rss_kib is that before the first tick); to_open_s is the
// time of all files from the key's arrival (or the tick) to the opening of
// the file; key_to_request_s that of all keys from the arrival to the row's
// request, key_program_s the part of it that was not the screen reader's
// (from the client hearing the key to the request; without a client, all),
// key_heard_s the time of all keys from the arrival to the client hearing it;
// worst_lateness_ms is the longest a 5 ms timer on the window's thread fired
// late during that time, which is about how long a click would have waited.
// main_cpu_s is the CPU time of the window's thread during the downloads,
// process_cpu_s that of all threads, reader_cpu_s that of the accessibility
// client; bridge=1 says the accessibility bridge was active. bytes and
// progress are those of the last file, file its name.
#include "bench_support.h"
#include "list/download_row.h"
#include "list/list_handlers.h"
#include "platform/listview/list_view.h"
#include "support/check_box.h"
#include "transfer/event_yield.h"
#include "transfer/transfers.h"
#include "window/varkel.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QHeaderView>
#include <QProcess>
#include <QTextStream>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <optional>
#include <unistd.h>
#include <vector>
#ifdef TOBRIN_BENCH_XTEST
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#undef KeyPress  // Xlib's names for event types, which Qt's share
#undef KeyRelease
#endif

namespace {
[[noreturn]] void fail(const QString &why)
{
    bench::fail("download_bench", why);
}

// A real key press and release through the X server, as a keyboard sends it.
class KeyPresser {
public:
    KeyPresser()
    {
#ifdef TOBRIN_BENCH_XTEST
        display_ = XOpenDisplay(nullptr);
#endif
        if (!display_)
            fail(QStringLiteral("--key needs an X server with XTest (QT_QPA_PLATFORM=xcb)"));
    }
    ~KeyPresser()
    {
#ifdef TOBRIN_BENCH_XTEST
        XCloseDisplay(static_cast<Display *>(display_));
#endif
    }
    // Moves the pointer over the window, as a user's hand rests there.
    void pointAt(QPoint global)
    {
#ifdef TOBRIN_BENCH_XTEST
        auto *display = static_cast<Display *>(display_);
        XTestFakeMotionEvent(display, -1, global.x(), global.y(), 0);
        XFlush(display);
#else
        Q_UNUSED(global);
#endif
    }
    void space()
    {
#ifdef TOBRIN_BENCH_XTEST
        auto *display = static_cast<Display *>(display_);
        const KeyCode code = XKeysymToKeycode(display, XK_space);
        XTestFakeKeyEvent(display, code, True, 0);
        XTestFakeKeyEvent(display, code, False, 0);
        XFlush(display);
#endif
    }

private:
    void *display_ = nullptr;
};

// When a key reaches the program (from the X server) and when the list gets
// it: in between, the accessibility bridge has asked the screen reader
// whether it wants the key, which every key waits for while one listens.
class KeyWatch : public QObject {
public:
    KeyWatch(QElapsedTimer &clock, QObject *list) : clock_(clock), list_(list) {}
    std::optional<qint64> arrivedNs, listNs;
    void forget()
    {
        arrivedNs.reset();
        listNs.reset();
    }

protected:
    bool eventFilter(QObject *target, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            if (!arrivedNs && event->spontaneous())
                arrivedNs = clock_.nsecsElapsed();
            if (!listNs && target == list_)
                listNs = clock_.nsecsElapsed();
        }
        return false;
    }

private:
    QElapsedTimer &clock_;
    QObject *list_;
};

// CPU seconds of another process, or -1.
double processCpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // Fields after the command's closing parenthesis: state is the 3rd, utime the 14th.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

// The accessibility client, started with this program's process id; it has
// read the whole window once it says so.
class Reader {
public:
    explicit Reader(const QString &script)
    {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral("/usr/bin/python3"),
                       {script, QStringLiteral("--pid"), QString::number(QCoreApplication::applicationPid())});
        QElapsedTimer waited;
        waited.start();
        // The client reads the window through this program's event loop.
        while (!process_.canReadLine() && waited.elapsed() < 60000) {
            if (process_.state() == QProcess::NotRunning)
                fail(QStringLiteral("the accessibility client ended: %1").arg(process_.errorString()));
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        const QByteArray line = process_.readLine().trimmed();
        if (!line.startsWith("walked "))
            fail(QStringLiteral("the accessibility client did not read the window"));
        walked_ = line.mid(7).toInt();
    }
    double cpuSeconds() const { return processCpuSeconds(process_.processId()); }
    int walked() const { return walked_; }
    // When the client heard each key press, in nanoseconds of CLOCK_MONOTONIC;
    // filled by stop().
    std::vector<qint64> keyTimesNs;
    // Ends the client; the number of events it read. The event loop runs
    // meanwhile: a client still asking about an event it read waits for
    // this program's answer before it sees the signal.
    int stop()
    {
        QEventLoop loop;
        QObject::connect(&process_, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        process_.terminate();
        if (process_.state() != QProcess::NotRunning)
            loop.exec();
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
        const QList<QByteArray> lines = process_.readAllStandardOutput().split('\n');
        int events = -1;
        for (const QByteArray &line : lines) {
            if (line.startsWith("events "))
                events = line.mid(7).toInt();
            if (line.startsWith("keys "))
                for (const QByteArray &time : line.mid(5).split(' '))
                    if (!time.isEmpty())
                        keyTimesNs.push_back(qint64(time.toDouble() * 1e9));
        }
        return events;
    }

private:
    QProcess process_;
    int walked_ = 0;
};

std::optional<RowId> rowWithUrl(ListView &list, const QString &url)
{
    for (int position = 1; position <= list.Count(); ++position) {
        const RowId row = list.Item(position);
        if (list.Text(row) == url)
            return row;
    }
    return std::nullopt;
}
}

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Downloads URLs through the window and prints the figures."));
    parser.addHelpOption();
    const QCommandLineOption urlOption(QStringLiteral("url"),
                                       QStringLiteral("A URL to download (repeatable: one after another)."),
                                       QStringLiteral("url"));
    const QCommandLineOption rowsOption(QStringLiteral("other-rows"),
                                        QStringLiteral("Rows in the list besides the downloads."),
                                        QStringLiteral("count"), QStringLiteral("0"));
    const QCommandLineOption sortOption(QStringLiteral("sort-by-progress"),
                                        QStringLiteral("Click the Progress header before the download."));
    const QCommandLineOption intervalOption(
        QStringLiteral("yield-interval-us"),
        QStringLiteral("The receive loop's yield interval (default: the program's)."), QStringLiteral("us"),
        QString::number(EventYield::kProgramInterval.count()));
    const QCommandLineOption timeoutOption(QStringLiteral("timeout-s"),
                                           QStringLiteral("Give up after this many seconds."),
                                           QStringLiteral("seconds"), QStringLiteral("600"));
    const QCommandLineOption keyOption(QStringLiteral("key"),
                                       QStringLiteral("Tick each row by a real Space key (XTest)."));
    const QCommandLineOption readerOption(QStringLiteral("reader"),
                                          QStringLiteral("The accessibility client to attach first."),
                                          QStringLiteral("script"));
    parser.addOptions({urlOption, rowsOption, sortOption, intervalOption, timeoutOption, keyOption, readerOption});
    parser.process(app);

    const QStringList urls = parser.values(urlOption);
    if (urls.isEmpty())
        fail(QStringLiteral("--url is required"));
    bool ok = false;
    const int otherRows = parser.value(rowsOption).toInt(&ok);
    if (!ok || otherRows < 0)
        fail(QStringLiteral("--other-rows wants a count"));
    const qint64 intervalUs = parser.value(intervalOption).toLongLong(&ok);
    if (!ok || intervalUs < 0)
        fail(QStringLiteral("--yield-interval-us wants microseconds"));
    const int timeoutS = parser.value(timeoutOption).toInt(&ok);
    if (!ok || timeoutS <= 0)
        fail(QStringLiteral("--timeout-s wants seconds"));
    const bool byKey = parser.isSet(keyOption);

    Varkel window;  // with the real transfer component and message boxes
    window.transfers().yield().setInterval(std::chrono::microseconds(intervalUs));
    bench::showAndWait(window);
    bench::userPause();

    ListView &list = *window.List();
    ListHandlers &handlers = window.listHandlers();
    const int half = otherRows / 2;
    for (int i = 0; i < otherRows; ++i) {
        if (i == half)
            for (const QString &url : urls)
                handlers.AddDownload(url);
        handlers.AddDownload(QStringLiteral("http://127.0.0.1/other/row-%1.bin").arg(i, 4, 10, QLatin1Char('0')));
    }
    if (otherRows == 0)
        for (const QString &url : urls)
            handlers.AddDownload(url);
    if (parser.isSet(sortOption))
        Q_EMIT list.header()->sectionClicked(ColProgress);  // as a click on the header
    QCoreApplication::processEvents();

    std::vector<RowId> rows;
    for (const QString &url : urls) {
        const std::optional<RowId> row = rowWithUrl(list, url);
        if (!row)
            fail(QStringLiteral("the row of %1 is not in the list").arg(url));
        rows.push_back(*row);
    }
    const QString lastFile = list.SubItem(rows.back(), ColName);
    list.scrollTo(list.rows().index(list.Index(rows.front()) - 1, ColURL));  // the user watches the row
    QCoreApplication::processEvents();

    std::optional<KeyPresser> keys;
    if (byKey) {
        keys.emplace();
        window.activateWindow();
        list.setFocus(Qt::OtherFocusReason);
        keys->pointAt(window.mapToGlobal(window.rect().center()));
        QElapsedTimer waited;
        waited.start();
        while (!(window.isActiveWindow() && QApplication::focusWidget() == &list) && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (QApplication::focusWidget() != &list)
            fail(QStringLiteral("the list did not get the keyboard focus"));
    }
    std::optional<Reader> reader;
    if (parser.isSet(readerOption))
        reader.emplace(parser.value(readerOption));
    bench::settle();

    bench::LatenessProbe probe;
    QElapsedTimer clock;  // from the first tick (the first key sent)
    // With keys, the time runs from the first key's arrival in the program.
    KeyWatch keyWatch(clock, &list);
    if (keys)
        app.installEventFilter(&keyWatch);  // after the bridge's: sees keys first
    qint64 firstArrivalNs = 0;
    double xWaitS = 0, readerWaitS = 0;  // all keys: X server, the screen reader's check
    double readerWaitMaxS = 0;  // the longest a key waited for the check
    double toOpenS = 0;  // all files: from the key's arrival (or the tick) to the file's opening
    qint64 tickedNs = 0;  // when the last row was ticked without a key
    std::optional<qint64> openedNs;  // when the ticked row's file was opened
    std::optional<qint64> requestNs;  // when the ticked row's request was made
    double keyToRequestS = 0;  // all keys: from the arrival to the request
    std::vector<qint64> requestsNs;  // every file's request
    std::vector<qint64> arrivalsNs;  // every key's arrival
    double seconds = -1;
    size_t next = 0;  // the row to tick next
    qint64 sentNs = 0;  // when the last key was sent
    bool waiting = false;  // for the ticked row's "Fertig"
    bool started = false;  // the ticked row's transfer has begun
    const auto tick = [&] {
        const RowId row = rows[next];
        waiting = true;
        started = false;
        openedNs.reset();
        requestNs.reset();
        if (keys) {
            list.setCurrentIndex(list.rows().index(list.Index(row) - 1, ColURL));
            keyWatch.forget();
            sentNs = clock.nsecsElapsed();
            keys->space();  // handled once the event loop turns
        } else {
            tickedNs = clock.nsecsElapsed();
            clickCheckBox(list, row, true);
        }
    };
    QObject::connect(&window.transfers(), &Transfers::transferStarted, &app, [&] {
        if (waiting && !requestNs)
            requestNs = clock.nsecsElapsed();
    });
    QObject::connect(&window.transfers(), &Transfers::bodyStarted, &app, [&] {
        if (waiting && !openedNs)
            openedNs = clock.nsecsElapsed();
    });
    QObject::connect(&list.rows(), &QAbstractItemModel::dataChanged, &app, [&] {
        if (seconds >= 0 || !waiting)
            return;
        const RowId row = rows[next];
        if (!list.Exists(row))
            fail(QStringLiteral("a download's row went away"));
        const QString status = list.SubItem(row, ColStatus);
        if (status == QLatin1String("Fertig")) {
            waiting = false;
            if (keys) {
                if (!keyWatch.arrivedNs || !keyWatch.listNs)
                    fail(QStringLiteral("a key was not seen"));
                if (next == 0)
                    firstArrivalNs = *keyWatch.arrivedNs;
                xWaitS += double(*keyWatch.arrivedNs - sentNs) / 1e9;
                readerWaitS += double(*keyWatch.listNs - *keyWatch.arrivedNs) / 1e9;
                readerWaitMaxS = std::max(readerWaitMaxS, double(*keyWatch.listNs - *keyWatch.arrivedNs) / 1e9);
            }
            if (!openedNs || !requestNs)
                fail(QStringLiteral("a file was not opened"));
            requestsNs.push_back(*requestNs);
            if (keys) {
                keyToRequestS += double(*requestNs - *keyWatch.arrivedNs) / 1e9;
                arrivalsNs.push_back(*keyWatch.arrivedNs);
            }
            toOpenS += double(*openedNs - (keys ? *keyWatch.arrivedNs : tickedNs)) / 1e9;
            if (++next < rows.size()) {
                // The user sees it done and ticks the next one.
                QTimer::singleShot(0, &app, tick);
                return;
            }
            seconds = double(clock.nsecsElapsed() - firstArrivalNs) / 1e9;
            probe.stop();
            QCoreApplication::exit(0);
        } else if (!window.Inet1().Tag().isEmpty()) {
            started = true;
        } else if (started) {
            fail(QStringLiteral("the download ended with „%1“").arg(status));
        }
    });
    QTimer::singleShot(std::chrono::seconds(timeoutS), &app,
                       [&] { fail(QStringLiteral("no „Fertig“ after %1 s").arg(timeoutS)); });

    const qint64 startRss = bench::statusKib("VmRSS");
    const double mainCpuBefore = bench::cpuSeconds(RUSAGE_THREAD);
    const double processCpuBefore = bench::cpuSeconds(RUSAGE_SELF);
    const double readerCpuBefore = reader ? reader->cpuSeconds() : 0;
    probe.start();
    clock.start();
    // The same clock as the client's (CLOCK_MONOTONIC), at the clock's start.
    const qint64 clockBaseNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count();
    tick();
    app.exec();
    if (seconds < 0)
        fail(QStringLiteral("the event loop ended before the downloads"));

    const double mainCpu = bench::cpuSeconds(RUSAGE_THREAD) - mainCpuBefore;
    const double processCpu = bench::cpuSeconds(RUSAGE_SELF) - processCpuBefore;
    const double readerCpu = reader ? reader->cpuSeconds() - readerCpuBefore : 0;
    const int readerEvents = reader ? reader->stop() : 0;
    // From the client hearing each key to the row's request: what the
    // program did with the key besides waiting for the client (the key's
    // way back to the program included, so at most the program's share).
    double keyProgramS = keys ? keyToRequestS : 0;
    double keyHeardS = 0;  // from the arrival to the client hearing the key
    if (keys && reader) {
        if (reader->keyTimesNs.size() != requestsNs.size())
            fail(QStringLiteral("the accessibility client heard %1 keys, not %2")
                     .arg(reader->keyTimesNs.size())
                     .arg(requestsNs.size()));
        keyProgramS = 0;
        for (size_t i = 0; i < requestsNs.size(); ++i)
        {
            keyProgramS += double(clockBaseNs + requestsNs[i] - reader->keyTimesNs[i]) / 1e9;
            keyHeardS += double(reader->keyTimesNs[i] - clockBaseNs - arrivalsNs[i]) / 1e9;
        }
    }
    const qint64 peakRss = bench::statusKib("VmHWM");
    bench::pauseFor(500);
    const qint64 endRss = bench::statusKib("VmRSS");
    const QString progress = list.SubItem(rows.back(), ColProgress);
    const qint64 bytes = QFileInfo(lastFile).size();
    QTextStream out(stdout);
    out << "result"
        << " seconds=" << QString::number(seconds, 'f', 6)
        << " bytes=" << bytes
        << " progress=" << progress
        << " peak_rss_kib=" << peakRss
        << " start_rss_kib=" << startRss
        << " end_rss_kib=" << endRss
        << " worst_lateness_ms=" << QString::number(probe.worstMs(), 'f', 3)
        << " worst_at_s=" << QString::number(probe.worstAtSeconds(), 'f', 3)
        << " timer_ticks=" << probe.ticks()
        << " yield_interval_us=" << intervalUs
        << " main_cpu_s=" << QString::number(mainCpu, 'f', 3)
        << " process_cpu_s=" << QString::number(processCpu, 'f', 3)
        << " reader_cpu_s=" << QString::number(readerCpu, 'f', 3)
        << " reader_events=" << readerEvents
        << " reader_walked=" << (reader ? reader->walked() : 0)
        << " position=" << list.Index(rows.front())
        << " rows=" << list.Count()
        << " files=" << rows.size()
        << " bridge=" << (bench::bridgeOn() ? 1 : 0)
        << " key=" << (byKey ? 1 : 0)
        << " key_x_wait_s=" << QString::number(xWaitS, 'f', 6)
        << " key_reader_wait_s=" << QString::number(readerWaitS, 'f', 6)
        << " key_reader_wait_max_s=" << QString::number(readerWaitMaxS, 'f', 6)
        << " to_open_s=" << QString::number(toOpenS, 'f', 6)
        << " key_to_request_s=" << QString::number(keyToRequestS, 'f', 6)
        << " key_program_s=" << QString::number(keyProgramS, 'f', 6)
        << " key_heard_s=" << QString::number(keyHeardS, 'f', 6)
        << " file=" << lastFile << '\n';
    out.flush();
    return 0;
}
