// One download through the program's own window, as a user makes it: the
// window is shown, a row is added for the URL and ticked, and the run ends
// when the row says "Fertig". Everything in between (the real libcurl
// component, the receive loop with its yield per chunk, the Progress cell,
// the output file) is the program's own code.
//
// Prints one line of key=value pairs for scripts/bench:
//   result seconds=… bytes=… progress=… peak_rss_kib=… start_rss_kib=… end_rss_kib=…
//          worst_lateness_ms=… worst_at_s=… timer_ticks=… yield_interval_us=…
//          main_cpu_s=… process_cpu_s=… position=… rows=… bridge=… file=…
// seconds runs from the tick to "Fertig"; end_rss_kib is the resident memory
// half a second after it, when the download's threads have let go of what
// they held (start_rss_kib is that before the tick); worst_lateness_ms is the longest a
// 5 ms timer on the window's thread fired late during that time, which is
// about how long a click would have waited. main_cpu_s is the CPU time of
// the window's thread during the download, process_cpu_s that of all threads; bridge=1 says the
// accessibility bridge was active.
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
#include <QFileInfo>
#include <QHeaderView>
#include <QTextStream>
#include <chrono>
#include <optional>

namespace {
[[noreturn]] void fail(const QString &why)
{
    bench::fail("download_bench", why);
}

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
    parser.setApplicationDescription(QStringLiteral("Downloads one URL through the window and prints the figures."));
    parser.addHelpOption();
    const QCommandLineOption urlOption(QStringLiteral("url"), QStringLiteral("The URL to download."),
                                       QStringLiteral("url"));
    const QCommandLineOption rowsOption(QStringLiteral("other-rows"),
                                        QStringLiteral("Rows in the list besides the download."),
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
    parser.addOptions({urlOption, rowsOption, sortOption, intervalOption, timeoutOption});
    parser.process(app);

    const QString url = parser.value(urlOption);
    if (url.isEmpty())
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

    Varkel window;  // with the real transfer component and message boxes
    window.transfers().yield().setInterval(std::chrono::microseconds(intervalUs));
    bench::showAndWait(window);
    bench::userPause();

    ListView &list = *window.List();
    ListHandlers &handlers = window.listHandlers();
    const int half = otherRows / 2;
    for (int i = 0; i < otherRows; ++i) {
        if (i == half)
            handlers.AddDownload(url);
        handlers.AddDownload(QStringLiteral("http://127.0.0.1/other/row-%1.bin").arg(i, 4, 10, QLatin1Char('0')));
    }
    if (otherRows == 0)
        handlers.AddDownload(url);
    if (parser.isSet(sortOption))
        Q_EMIT list.header()->sectionClicked(ColProgress);  // as a click on the header
    QCoreApplication::processEvents();

    const std::optional<RowId> row = rowWithUrl(list, url);
    if (!row)
        fail(QStringLiteral("the download's row is not in the list"));
    const QString fileName = list.SubItem(*row, ColName);
    list.scrollTo(list.rows().index(list.Index(*row) - 1, ColURL));  // the user watches the row
    QCoreApplication::processEvents();

    bench::LatenessProbe probe;
    QElapsedTimer clock;
    double seconds = -1;
    QObject::connect(&list.rows(), &QAbstractItemModel::dataChanged, &app, [&] {
        if (seconds >= 0 || !list.Exists(*row))
            return;
        const QString status = list.SubItem(*row, ColStatus);
        if (status == QLatin1String("Fertig")) {
            seconds = double(clock.nsecsElapsed()) / 1e9;
            probe.stop();
            QCoreApplication::exit(0);
        } else if (window.Inet1().Tag().isEmpty()) {
            fail(QStringLiteral("the download ended with „%1“").arg(status));
        }
    });
    QTimer::singleShot(std::chrono::seconds(timeoutS), &app,
                       [&] { fail(QStringLiteral("no „Fertig“ after %1 s").arg(timeoutS)); });

    const qint64 startRss = bench::statusKib("VmRSS");
    const double mainCpuBefore = bench::cpuSeconds(RUSAGE_THREAD);
    const double processCpuBefore = bench::cpuSeconds(RUSAGE_SELF);
    probe.start();
    clock.start();
    clickCheckBox(list, *row, true);
    app.exec();
    if (seconds < 0)
        fail(QStringLiteral("the event loop ended before the download"));

    const double mainCpu = bench::cpuSeconds(RUSAGE_THREAD) - mainCpuBefore;
    const double processCpu = bench::cpuSeconds(RUSAGE_SELF) - processCpuBefore;
    const qint64 peakRss = bench::statusKib("VmHWM");
    QElapsedTimer after;
    after.start();
    while (after.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const qint64 endRss = bench::statusKib("VmRSS");
    const QString progress = list.SubItem(*row, ColProgress);
    const qint64 bytes = QFileInfo(fileName).size();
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
        << " position=" << list.Index(*row)
        << " rows=" << list.Count()
        << " bridge=" << (bench::bridgeOn() ? 1 : 0)
        << " file=" << fileName << '\n';
    out.flush();
    return 0;
}
