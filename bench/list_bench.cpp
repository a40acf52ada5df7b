// A long list in the program's own window, as a user works with it: rows
// added one by one (each made current, as AddDownload does, and all in one
// turn of the event loop, as a drop of many links adds them), then more on
// top as a user adds them on the X display (bench/list_driver): texts
// dragged from another program and dropped onto the list, one drop at a
// time, and rows added with a click on "Neu", the URL typed into the editor
// and Enter. Then all rows are re-sorted by a click on the Progress header
// and on the URL header, and all selected and removed with the `Del`
// button's handler. Each step is timed up to the moment the window has
// caught up (events processed, repainted).
//
// Prints one line for scripts/bench, the same as bench/plain_list prints
// (bench::printListResult).
//
// With --beside N a second window of N rows stands below the first, and
// only the adds by drop and by "Neu" run, the two windows taking turns add
// by add; it prints the figures per row of both on one line:
//   beside rows=… drop_row_cpu_s=… neu_row_cpu_s=…
//          beside_rows=… beside_drop_row_cpu_s=… beside_neu_row_cpu_s=…
#include "bench_support.h"
#include "list/list_handlers.h"
#include "platform/listview/list_view.h"
#include "window/varkel.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>

namespace {

// How the adds reach one window's list.
bench::UserAdds userAdds(Varkel &window, int rows)
{
    ListView &list = *window.List();
    return {rows, list.viewport(), window.Add(), [&list] { return list.Count(); },
            [&list] {
                const std::optional<RowId> current = list.SelectedItem();
                return current ? list.Text(*current) : QString();
            }};
}

void addInOneTurn(Varkel &window, const QStringList &urls)
{
    for (const QString &url : urls)
        window.listHandlers().AddDownload(url);
}

void printBeside(int rows, const bench::AddFigures &figures, int besideRows, const bench::AddFigures &beside)
{
    QTextStream out(stdout);
    out << "beside rows=" << rows << " drop_row_cpu_s=" << QString::number(figures.dropped.cpu, 'f', 6)
        << " neu_row_cpu_s=" << QString::number(figures.typed.cpu, 'f', 6) << " beside_rows=" << besideRows
        << " beside_drop_row_cpu_s=" << QString::number(beside.dropped.cpu, 'f', 6)
        << " beside_neu_row_cpu_s=" << QString::number(beside.typed.cpu, 'f', 6) << '\n';
    out.flush();
}

}  // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption rowsOption(QStringLiteral("rows"), QStringLiteral("Rows to add."), QStringLiteral("count"),
                                        QStringLiteral("1000"));
    const QCommandLineOption besideOption(
        QStringLiteral("beside"), QStringLiteral("Rows of a second window that takes turns with the first in the adds."),
        QStringLiteral("count"));
    parser.addOptions({rowsOption, besideOption});
    parser.process(app);
    const int rows = bench::countOf(parser, rowsOption, "list_bench", 1);

    Varkel window;
    bench::showAndWait(window);

    if (parser.isSet(besideOption)) {
        if (!bench::onX())
            bench::fail("list_bench", QStringLiteral("--beside adds on an X display"));
        const int besideRows = bench::countOf(parser, besideOption, "list_bench", 1);
        Varkel second;
        // One below the other, so that each click lands on the window it is
        // meant for.
        second.move(window.frameGeometry().bottomLeft() + QPoint(0, 1));
        bench::showAndWait(second);
        if (second.frameGeometry().intersects(window.frameGeometry())
            || !window.screen()->geometry().contains(second.frameGeometry()))
            bench::fail("list_bench", QStringLiteral("the two windows do not fit on the screen apart"));
        addInOneTurn(window, bench::listUrls(rows));
        addInOneTurn(second, bench::listUrls(besideRows));
        bench::settle();
        const std::vector<bench::AddFigures> figures =
            bench::addAsUsersDo({userAdds(window, rows), userAdds(second, besideRows)}, "list_bench");
        printBeside(rows, figures[0], besideRows, figures[1]);
        return 0;
    }

    ListView &list = *window.List();
    ListHandlers &handlers = window.listHandlers();
    const QStringList urls = bench::listUrls(rows);
    bench::settle();

    const qint64 rssBefore = bench::statusKib("VmRSS");
    const double add = bench::timedStep([&] { addInOneTurn(window, urls); });
    const qint64 rssAfter = bench::statusKib("VmRSS");

    bench::AddFigures adds;
    if (bench::onX())
        adds = bench::addAsUsersDo({userAdds(window, rows)}, "list_bench").front();

    // Progress as after downloads, so that the sort has work to do.
    for (int position = 1; position <= list.Count(); ++position)
        list.SetSubItem(list.Item(position), ColProgress, bench::listProgress(position));
    bench::settle();

    const double sortProgress = bench::timedStep([&] { Q_EMIT list.header()->sectionClicked(ColProgress); });
    const double sortUrl = bench::timedStep([&] { Q_EMIT list.header()->sectionClicked(ColURL); });
    const double remove = bench::timedStep([&] {
        list.selectAll();
        handlers.delClicked();
    });

    bench::printListResult("tobrin", {rows, add, adds.dropped, adds.typed, sortProgress, sortUrl, remove,
                                      rssAfter - rssBefore, list.Count()});
    return 0;
}
