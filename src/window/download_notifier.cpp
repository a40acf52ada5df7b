#include "window/download_notifier.h"

#include "base/columns.h"
#include "list/download_list.h"
#include "transfer/transfers.h"

#include <QWidget>
#include <algorithm>

DownloadNotifier::DownloadNotifier(Transfers &transfers, const DownloadList &list, const QWidget &window,
                                   QObject *parent)
    : QObject(parent), list_(list), window_(window)
{
    connect(&transfers, &Transfers::bodyStarted, this, &DownloadNotifier::bodyStarted);
    connect(&transfers, &Transfers::bodyProgressed, this, &DownloadNotifier::bodyProgressed);
    connect(&transfers, &Transfers::transferEnded, this, &DownloadNotifier::transferEnded);
    connect(&transfers, &Transfers::transferDropped, this, &DownloadNotifier::hideShare);
}

DownloadNotifier::~DownloadNotifier() = default;

void DownloadNotifier::setShell(DesktopShell *shell)
{
    shell_ = shell;
    shownShare_.reset();
}

void DownloadNotifier::bodyStarted(RowId, qint64 size)
{
    if (size > 0)
        showShare(0.0);
}

void DownloadNotifier::bodyProgressed(RowId, qint64 received, qint64 size)
{
    // The test also keeps the division from a zero size. More bytes than announced count as full:
    // 300 of 200 give 1.0, not 1.5.
    if (size > 0)
        showShare(std::clamp(double(received) / double(size), 0.0, 1.0));
}

void DownloadNotifier::transferEnded(RowId row, bool, const QString &status)
{
    if (!shell_)
        return;
    hideShare();
    // The user who looks at the window sees the row.
    if (window_.isActiveWindow())
        return;
    QString name = list_.SubItem(row, ColName);
    if (name.isEmpty())
        name = list_.Text(row);
    shell_->notify(name, status);  // "Fertig", or what went wrong
}

// The share of a download that has ended goes from the task bar.
void DownloadNotifier::hideShare()
{
    if (shell_ && shownShare_) {
        shownShare_.reset();
        shell_->showProgress(std::nullopt);
    }
}

void DownloadNotifier::showShare(std::optional<double> share)
{
    if (!shell_ || share == shownShare_)
        return;
    shownShare_ = share;
    shell_->showProgress(share);
}
