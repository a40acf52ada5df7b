// A download broken off at half and continued, through the program's own
// window (offscreen): a row is ticked and downloads the file whole, for the
// plain figure; a second row is ticked, unticked once Progress shows half of
// the file (the break-off), and continued with "Fortsetzen". Everything in
// between is the program's own code, the real libcurl component included.
//
// Prints one line for scripts/bench:
//   result plain_seconds=… continued_seconds=… kept=… bytes=… progress=… file=…
// plain_seconds runs from the tick to "Fertig", continued_seconds from
// "Fortsetzen" to "Fertig"; kept is what the break-off left, bytes the size
// of the file at the end and progress what its row shows.
#include "bench_support.h"
#include "list/download_row.h"
#include "list/list_handlers.h"
#include "platform/listview/list_view.h"
#include "support/check_box.h"
#include "transfer/transfers.h"
#include "window/varkel.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <functional>

namespace {
[[noreturn]] void fail(const QString &why)
{
    bench::fail("resume_bench", why);
}

// Runs the events until `done` holds, or fails after `timeoutS`.
void runUntil(const std::function<bool()> &done, int timeoutS, const QString &what)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > qint64(timeoutS) * 1000)
            fail(QStringLiteral("no end of %1 after %2 s").arg(what).arg(timeoutS));
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption urlOption(QStringLiteral("url"), QStringLiteral("The file to download."),
                                       QStringLiteral("url"));
    const QCommandLineOption timeoutOption(QStringLiteral("timeout-s"), QStringLiteral("Gives up after this long."),
                                           QStringLiteral("seconds"), QStringLiteral("600"));
    parser.addOption(urlOption);
    parser.addOption(timeoutOption);
    parser.process(app);
    const QString url = parser.value(urlOption);
    const int timeoutS = bench::countOf(parser, timeoutOption, "resume_bench", 1);
    if (url.isEmpty())
        fail(QStringLiteral("--url wants the file's address"));

    Varkel window;  // with the real transfer component and message boxes
    bench::showAndWait(window);
    ListView &list = *window.List();
    Transfers &transfers = window.transfers();
    const auto idle = [&] { return window.Inet1().Tag().isEmpty(); };
    const auto ended = [&](RowId row) { return [&, row] { return idle() && !list.Checked(row); }; };

    // The plain download.
    window.listHandlers().AddDownload(url);
    const RowId plain = list.Item(1);
    const QString file = list.SubItem(plain, ColName);
    bench::settle();
    QElapsedTimer clock;
    clock.start();
    clickCheckBox(list, plain, true);
    runUntil(ended(plain), timeoutS, QStringLiteral("the plain download"));
    const double plainSeconds = double(clock.nsecsElapsed()) / 1e9;
    if (list.SubItem(plain, ColStatus) != QLatin1String("Fertig"))
        fail(QStringLiteral("the plain download ended with „%1“").arg(list.SubItem(plain, ColStatus)));
    QFile::remove(file);

    // Broken off at half: the untick comes while the body arrives, as the
    // user's click does, from inside the receive loop.
    window.listHandlers().AddDownload(url);
    const RowId row = list.Item(2);
    const QMetaObject::Connection watch =
        QObject::connect(&list.rows(), &QAbstractItemModel::dataChanged, &app, [&] {
            const qint64 size = list.SubItem(row, ColSize).toLongLong();
            if (list.Checked(row) && size > 0 && list.SubItem(row, ColProgress).toLongLong() >= size / 2)
                clickCheckBox(list, row, false);
        });
    bench::settle();
    clickCheckBox(list, row, true);
    runUntil(ended(row), timeoutS, QStringLiteral("the download to be broken off"));
    QObject::disconnect(watch);
    const qint64 kept = list.SubItem(row, ColProgress).toLongLong();
    if (const std::optional<QString> refused = transfers.whyNotContinued(row))
        fail(QStringLiteral("cannot be continued: %1").arg(*refused));

    bench::settle();
    clock.start();
    transfers.ContinueDownload(row);
    runUntil(ended(row), timeoutS, QStringLiteral("the continued download"));
    const double continuedSeconds = double(clock.nsecsElapsed()) / 1e9;
    if (list.SubItem(row, ColStatus) != QLatin1String("Fertig"))
        fail(QStringLiteral("the continued download ended with „%1“").arg(list.SubItem(row, ColStatus)));

    QTextStream out(stdout);
    out << "result"
        << " plain_seconds=" << QString::number(plainSeconds, 'f', 6)
        << " continued_seconds=" << QString::number(continuedSeconds, 'f', 6)
        << " kept=" << kept
        << " bytes=" << QFileInfo(file).size()
        << " progress=" << list.SubItem(row, ColProgress)
        << " file=" << file << '\n';
    out.flush();
    return 0;
}
