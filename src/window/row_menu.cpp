#include "window/row_menu.h"

#include "base/german_format.h"
#include "platform/listview/list_view.h"
#include "transfer/status_texts.h"
#include "transfer/transfers.h"
#include "window/accessible_menu.h"
#include "window/desktop_shell.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QStyle>

namespace {
// The item that Down would reach first: the first that is shown, and
// enabled unless the style lets disabled items be active.
QAction *firstItem(const QMenu &menu)
{
    const bool disabledToo = menu.style()->styleHint(QStyle::SH_Menu_AllowActiveAndDisabled, nullptr, &menu);
    for (QAction *action : menu.actions())
        if (!action->isSeparator() && action->isVisible() && (action->isEnabled() || disabledToo))
            return action;
    return nullptr;
}
}

RowMenu::RowMenu(ListView &list, Transfers &transfers, MessageSink &messages, QObject *parent)
    : QObject(parent), list_(list), transfers_(transfers), messages_(messages)
{
    connect(&list, &ListView::RowMenuRequested, this, &RowMenu::popUp);
    connect(&list, &ListView::ListMenuRequested, this,
            [this](const QPoint &globalPos) { runHandler(messages_, [&] { show(listMenu(), globalPos); }); });
}

std::unique_ptr<QMenu> RowMenu::menuFor(RowId row)
{
    std::unique_ptr<QMenu> menu = makeMenu();
    // The texts are read now: the row may change or go while the menu is open.
    const QString url = list_.Text(row);
    const QString name = list_.SubItem(row, ColName);
    const QString folder = QDir::currentPath();
    const QString file = QDir(folder).absoluteFilePath(name);
    const bool finished = list_.SubItem(row, ColStatus) == StatusText::Done && !name.isEmpty()
        && QFileInfo(file).isFile();

    addContinue(*menu, row);
    QAction *openFile = menu->addAction(QStringLiteral("Datei öffnen"));
    openFile->setEnabled(finished);
    connect(openFile, &QAction::triggered, this, [this, file] {
        open(QUrl::fromLocalFile(file), QStringLiteral("Die Datei „%1“").arg(file));
    });
    QAction *openFolder = menu->addAction(QStringLiteral("Ordner öffnen"));
    openFolder->setEnabled(finished);
    connect(openFolder, &QAction::triggered, this, [this, folder] {
        open(QUrl::fromLocalFile(folder), QStringLiteral("Der Ordner „%1“").arg(folder));
    });
    menu->addSeparator();
    QAction *copy = menu->addAction(QStringLiteral("Adresse kopieren"));
    connect(copy, &QAction::triggered, this, [url] { QGuiApplication::clipboard()->setText(url); });
    addPaste(*menu);
    return menu;
}

std::unique_ptr<QMenu> RowMenu::listMenu()
{
    std::unique_ptr<QMenu> menu = makeMenu();
    addPaste(*menu);
    return menu;
}

std::unique_ptr<QMenu> RowMenu::makeMenu()
{
    auto menu = std::make_unique<QMenu>(&list_);
    MenuAccessibility::prepare(*menu);
    return menu;
}

void RowMenu::addContinue(QMenu &menu, RowId row)
{
    QAction *resume = menu.addAction(QStringLiteral("Fortsetzen"));
    menu.setToolTipsVisible(true);
    const std::optional<QString> refused = transfers_.whyNotContinued(row);
    resume->setEnabled(!refused);
    if (refused) {
        resume->setToolTip(QStringLiteral("Fortsetzen ist nicht möglich: ") + *refused);
    } else if (const std::optional<std::pair<qint64, qint64>> kept = transfers_.keptOf(row)) {
        resume->setToolTip(QStringLiteral("Lädt den Rest der Datei nach: %1 von %2 sind schon da")
                               .arg(GermanFormat::bytes(kept->first), GermanFormat::bytes(kept->second)));
    }
    connect(resume, &QAction::triggered, this,
            [this, row] { runHandler(messages_, [&] { transfers_.ContinueDownload(row); }); });
    menu.addSeparator();
}

void RowMenu::addPaste(QMenu &menu)
{
    menu.addSeparator();
    QAction *paste = menu.addAction(QStringLiteral("Einfügen"));
    paste->setShortcut(QKeySequence::Paste);  // shown beside it; the list takes the key itself
    const QMimeData *clipboard = QGuiApplication::clipboard()->mimeData();
    paste->setEnabled(clipboard && !clipboard->formats().isEmpty());
    connect(paste, &QAction::triggered, &list_, &ListView::Paste);
}

void RowMenu::popUp(RowId row, const QPoint &globalPos)
{
    runHandler(messages_, [&] { show(menuFor(row), globalPos); });
}

void RowMenu::show(std::unique_ptr<QMenu> menu, const QPoint &globalPos)
{
    QMenu *shown = menu.release();
    shown->setAttribute(Qt::WA_DeleteOnClose);
    shown->popup(globalPos);
    // Opened with its first item active, so that a screen reader says the
    // menu and that item as it opens, not only after a key press.
    shown->setActiveAction(firstItem(*shown));
    MenuAccessibility::tellOpened(*shown);
}

void RowMenu::open(const QUrl &url, const QString &what)
{
    if (!shell_ || !shell_->open(url))
        messages_.show(what + QStringLiteral(" lässt sich nicht öffnen: kein Programm dafür gefunden"));
}
