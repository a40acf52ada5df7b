#pragma once

#include "base/row_id.h"
#include "platform/listview/accessible_list.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <chrono>

class DownloadList;
class QWidget;

// Tells a screen reader how the running download goes, wherever the focus
// is: screen readers speak a progress bar's value as it changes (now and
// then), and a notification when it is shown; a cell that changes is only
// spoken when the user goes to it.
//
// Two objects that only assistive technology sees, children of the window
// there: a progress bar named after the running download's file, its value
// the bytes received of the announced size (none when the size is unknown),
// shown while a body arrives; and a notification with the last download's
// end ("eins.bin: Fertig", or the error), shown anew at every end.
//
// The progress bar is shown only for a body that is still arriving after
// kProgressAfter: nobody hears a bar that is there for a few milliseconds,
// and each of its events costs the screen reader a round of questions.
// Likewise a download done within kNoticeSpacing of the last notice is told
// at the end of that spacing, and only the latest of those: a run of small
// files would otherwise have a notice queued for each, spoken long after.
// A failure is told at once, always.
class DownloadAnnouncer : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kProgressAfter{200};
    static constexpr std::chrono::milliseconds kNoticeSpacing = ListAccessibility::kSpacing;

    // `window` places the objects; `list` names the files.
    DownloadAnnouncer(const DownloadList &list, QWidget *window);
    ~DownloadAnnouncer() override;

    // The spacing after a notice, kNoticeSpacing unless a test holds a run
    // of ends inside a longer one. A spacing that runs starts anew with the
    // new length.
    void setNoticeSpacing(std::chrono::milliseconds spacing) { noticeSpacing_.setInterval(spacing); }

    // The objects, for the window's accessible interface.
    QAccessibleInterface *progressBar() const;
    QAccessibleInterface *notification() const;

    // What they show now.
    bool downloading() const { return downloading_; }
    QString progressName() const { return progressName_; }
    qint64 received() const { return received_; }
    qint64 size() const { return size_; }
    bool noticeShown() const { return noticeShown_; }
    QString noticeText() const { return noticeText_; }
    QWidget *window() const { return window_; }

public Q_SLOTS:
    void bodyStarted(RowId row, qint64 size);
    void bodyProgressed(RowId row, qint64 received, qint64 size);
    void transferEnded(RowId row, bool done, const QString &status);
    // The transfer of a removed row has ended: its progress bar goes.
    void transferDropped();

private:
    QString fileName(RowId row) const;
    void hideProgress();
    void showNotice(const QString &text);

    const DownloadList &list_;
    QPointer<QWidget> window_;
    QAccessible::Id progressId_;
    QAccessible::Id noticeId_;
    QElapsedTimer sinceBodyStarted_;  // invalid while no body arrives
    bool downloading_ = false;  // the progress bar is shown
    QString progressName_;
    qint64 received_ = 0;
    qint64 size_ = 0;
    bool noticeShown_ = false;
    QString noticeText_;
    QTimer noticeSpacing_;    // runs for kNoticeSpacing after a notice
    QString noticeDue_;       // a notice for the end of the spacing, or none
};
