// A long list in the program's own window, as a user works with it: rows
// added one by one (each made current, as AddDownload does), re-sorted by a
// click on the Progress header and on the URL header, then all selected and
// removed with the `Del` button's handler. Each step is timed up to the
// moment the window has caught up (events processed, repainted).
//
// Prints one line for scripts/bench, the same as bench/plain_list prints:
//   result program=tobrin rows=… add_s=… sort_progress_s=… sort_url_s=…
//          remove_s=… bytes_per_row=… left=… bridge=…
#include "bench_support.h"
#include "list/list_handlers.h"
#include "platform/listview/list_view.h"
#include "window/varkel.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTextStream>
#include <functional>

namespace {
double timed(const std::function<void()> &step)
{
    QElapsedTimer clock;
    clock.start();
    step();
    bench::settle();
    return double(clock.nsecsElapsed()) / 1e9;
}
}

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption rowsOption(QStringLiteral("rows"), QStringLiteral("Rows to add."),
                                        QStringLiteral("count"), QStringLiteral("1000"));
    parser.addOption(rowsOption);
    parser.process(app);
    bool ok = false;
    const int rows = parser.value(rowsOption).toInt(&ok);
    if (!ok || rows <= 0)
        bench::fail("list_bench", QStringLiteral("--rows wants a count"));

    Varkel window;
    bench::showAndWait(window);
    ListView &list = *window.List();
    ListHandlers &handlers = window.listHandlers();
    const QStringList urls = bench::listUrls(rows);
    bench::settle();

    const qint64 rssBefore = bench::statusKib("VmRSS");
    const double add = timed([&] {
        for (const QString &url : urls)
            handlers.AddDownload(url);
    });
    const qint64 rssAfter = bench::statusKib("VmRSS");

    // Progress as after downloads, so that the sort has work to do.
    for (int position = 1; position <= list.Count(); ++position)
        list.SetSubItem(list.Item(position), ColProgress, bench::listProgress(position));
    bench::settle();

    const double sortProgress = timed([&] { Q_EMIT list.header()->sectionClicked(ColProgress); });
    const double sortUrl = timed([&] { Q_EMIT list.header()->sectionClicked(ColURL); });
    const double remove = timed([&] {
        list.selectAll();
        handlers.delClicked();
    });

    QTextStream out(stdout);
    out << "result program=tobrin rows=" << rows
        << " add_s=" << QString::number(add, 'f', 6)
        << " sort_progress_s=" << QString::number(sortProgress, 'f', 6)
        << " sort_url_s=" << QString::number(sortUrl, 'f', 6)
        << " remove_s=" << QString::number(remove, 'f', 6)
        << " bytes_per_row=" << (rssAfter - rssBefore) * 1024 / rows
        << " left=" << list.Count()
        << " bridge=" << (bench::bridgeOn() ? 1 : 0) << '\n';
    out.flush();
    return 0;
}
