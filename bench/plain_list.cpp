// The plain comparison program: a window with a label, a QTreeWidget of
// seven columns and two buttons, built from Qt alone, the way a small Qt
// program would be written.
//
// Without options it only shows its window (for start-up times). With
// --rows N it does what bench/list_bench does to the program's own list,
// with the QTreeWidget's own means, and prints the same result line. Like
// the program, it takes a dropped text as a new row and adds an empty row
// for its URL to be typed in place when "Neu" is clicked; a new row becomes
// the current one.
#include "bench_support.h"

#include <QApplication>
#include <QDropEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTreeWidget>
#include <functional>

namespace {
constexpr int kColumns = 7;

// A QTreeWidget that takes dropped text.
class DropTree : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;
    std::function<void(const QString &)> dropped;

protected:
    void dragEnterEvent(QDragEnterEvent *event) override { event->acceptProposedAction(); }
    void dragMoveEvent(QDragMoveEvent *event) override { event->acceptProposedAction(); }
    void dropEvent(QDropEvent *event) override
    {
        event->acceptProposedAction();
        if (dropped)
            dropped(event->mimeData()->text());
    }
};

class PlainWindow : public QWidget {
public:
    PlainWindow()
    {
        setWindowTitle(QStringLiteral("Plain list"));
        auto *label = new QLabel(QStringLiteral("www.example.org"), this);
        label->setGeometry(8, 8, 300, 20);
        tree = new DropTree(this);
        tree->setGeometry(8, 32, 620, 300);
        tree->setColumnCount(kColumns);
        tree->setHeaderLabels({QStringLiteral("URL"), QStringLiteral("Datei"), QStringLiteral("Größe"),
                               QStringLiteral("Status"), QStringLiteral("Fortschritt"),
                               QStringLiteral("Priorität"), QStringLiteral("CPS")});
        tree->setRootIsDecorated(false);
        tree->setUniformRowHeights(true);
        tree->setAllColumnsShowFocus(true);
        tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
        tree->setSortingEnabled(true);
        tree->sortByColumn(0, Qt::AscendingOrder);
        tree->setAcceptDrops(true);
        tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
        tree->dropped = [this](const QString &text) { makeCurrent(addRow(text)); };
        add = new QPushButton(QStringLiteral("Neu"), this);
        add->setGeometry(8, 340, 80, 26);
        connect(add, &QPushButton::clicked, this, [this] {
            QTreeWidgetItem *item = addRow(QString());
            makeCurrent(item);
            tree->editItem(item, 0);
        });
        auto *del = new QPushButton(QStringLiteral("Löschen"), this);
        del->setGeometry(96, 340, 80, 26);
        resize(636, 374);
    }

    QTreeWidgetItem *addRow(const QString &url)
    {
        auto *item = new QTreeWidgetItem({url, QStringLiteral("file.bin"), QStringLiteral("?"),
                                          QStringLiteral("Wartet"), QStringLiteral("0"), QStringLiteral("0"),
                                          QString()});
        item->setCheckState(0, Qt::Unchecked);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        tree->addTopLevelItem(item);
        return item;
    }

    void makeCurrent(QTreeWidgetItem *item) { tree->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate); }

    DropTree *tree;
    QPushButton *add;
};
}

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = bench::rowsOption(app, "plain_list", QStringLiteral("Rows to add, then exit."), QStringLiteral("0"), 0);

    PlainWindow window;
    if (rows == 0) {
        window.show();
        return app.exec();
    }
    bench::showAndWait(window);
    QTreeWidget &tree = *window.tree;
    const QStringList urls = bench::listUrls(rows);
    bench::settle();

    const qint64 rssBefore = bench::statusKib("VmRSS");
    const double add = bench::timedStep([&] {
        for (const QString &url : urls)
            window.addRow(url);
    });
    const qint64 rssAfter = bench::statusKib("VmRSS");

    bench::AddFigures adds;
    if (bench::onX()) {
        const bench::UserAdds list{rows, tree.viewport(), window.add, [&] { return tree.topLevelItemCount(); },
                                   [&] {
                                       const QTreeWidgetItem *current = tree.currentItem();
                                       return current ? current->text(0) : QString();
                                   }};
        adds = bench::addAsUsersDo({list}, "plain_list").front();
    }

    // The same Progress values; the plain program sorts them as texts.
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        tree.topLevelItem(i)->setText(4, bench::listProgress(i + 1));
    bench::settle();

    const double sortProgress = bench::timedStep([&] { tree.sortByColumn(4, Qt::AscendingOrder); });
    const double sortUrl = bench::timedStep([&] { tree.sortByColumn(0, Qt::AscendingOrder); });
    const double remove = bench::timedStep([&] {
        tree.selectAll();
        qDeleteAll(tree.selectedItems());
    });

    bench::printListResult("plain", {rows, add, adds.dropped, adds.typed, sortProgress, sortUrl, remove, rssAfter - rssBefore,
                                     tree.topLevelItemCount()});
    return 0;
}
