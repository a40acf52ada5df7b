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
#include "bench_support.h"
#include "list/list_handlers.h"
#include "platform/listview/list_view.h"
#include "window/varkel.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = bench::rowsOption(app, "list_bench", QStringLiteral("Rows to add."), QStringLiteral("1000"), 1);

    Varkel window;
    bench::showAndWait(window);
    ListView &list = *window.List();
    ListHandlers &handlers = window.listHandlers();
    const QStringList urls = bench::listUrls(rows);
    bench::settle();

    const qint64 rssBefore = bench::statusKib("VmRSS");
    const double add = bench::timedStep([&] {
        for (const QString &url : urls)
            handlers.AddDownload(url);
    });
    const qint64 rssAfter = bench::statusKib("VmRSS");

    bench::PerRow dropped, typed;
    if (bench::onX()) {
        const bench::UserAdds adds{list.viewport(), window.findChild<QPushButton *>(QStringLiteral("Add")),
                                   [&] { return list.Count(); },
                                   [&] {
                                       const std::optional<RowId> current = list.SelectedItem();
                                       return current ? list.Text(*current) : QString();
                                   }};
        std::tie(dropped, typed) = bench::addAsUsersDo(adds, rows, "list_bench");
    }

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

    bench::printListResult("tobrin", {rows, add, dropped, typed, sortProgress, sortUrl, remove, rssAfter - rssBefore,
                                      list.Count()});
    return 0;
}
