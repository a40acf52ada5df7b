#pragma once

#include "base/row_id.h"
#include "window/desktop_shell.h"

#include <QObject>
#include <optional>

class DownloadList;
class QWidget;
class Transfers;

// Tells the desktop of the running download: its share on the task bar
// entry while the body arrives (when its size is known), and a notification
// when it ends while the user is in another window: the file's name and
// "Fertig", or the row's status, which says what went wrong. Without a
// shell it tells nothing.
class DownloadNotifier : public QObject {
    Q_OBJECT
public:
    DownloadNotifier(Transfers &transfers, const DownloadList &list, const QWidget &window,
                     QObject *parent = nullptr);
    ~DownloadNotifier() override;

    // The desktop to tell, which outlives the notifier; none tells nothing.
    void setShell(DesktopShell *shell);

private:
    void bodyStarted(RowId row, qint64 size);
    void bodyProgressed(RowId row, qint64 received, qint64 size);
    void transferEnded(RowId row, bool done, const QString &status);
    void hideShare();
    void showShare(std::optional<double> share);

    const DownloadList &list_;
    const QWidget &window_;
    DesktopShell *shell_ = nullptr;
    std::optional<double> shownShare_;
};
