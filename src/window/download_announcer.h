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
// is: screen readers speak a notification when it is shown; a cell that
// changes is only spoken when the user goes to it.
//
// Objects that only assistive technology sees, children of the window
// there: a status bar holding a notification of the running download's
// progress ("eins.bin: 52 %", or the bytes received while the size is
// unknown), shown while a body arrives; and a notification with the last
// download's end ("eins.bin: Fertig", or the error), shown anew at every end.
//
// The progress is a notification rather than a progress bar: screen readers
// speak a progress bar's share without its name, and the desktop bridge
// gives every value "Increase" and "Decrease" actions, which a download's
// progress would offer for nothing. Inside a status bar it is spoken
// without the word "notification" before it, which would come every time.
//
// The progress is told after kProgressAfter of a body still arriving (a
// bar that is there for a few milliseconds is noise, and each event costs
// the screen reader a round of questions), then every kProgressSpacing
// while it has changed, as screen readers speak a progress bar, and only
// while the program is active: the user working in another program hears
// the ends, not every step.
// A download done within kNoticeSpacing of the last end notice is told at
// the end of that spacing, and only the latest of those: a run of small
// files would otherwise have a notice queued for each, spoken long after.
// A failure is told at once, always.
class DownloadAnnouncer : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kProgressAfter{200};
    static constexpr std::chrono::milliseconds kProgressSpacing{10000};
    static constexpr std::chrono::milliseconds kNoticeSpacing = ListAccessibility::kSpacing;

    // `window` places the objects; `list` names the files.
    DownloadAnnouncer(const DownloadList &list, QWidget *window);
    ~DownloadAnnouncer() override;

    // The spacings, kProgressSpacing and kNoticeSpacing unless a test holds
    // a run of tells inside a shorter or longer one. A notice spacing that
    // runs starts anew with the new length.
    void setProgressSpacing(std::chrono::milliseconds spacing) { progressSpacing_ = spacing; }
    void setNoticeSpacing(std::chrono::milliseconds spacing) { noticeSpacing_.setInterval(spacing); }

    // The objects, for the window's accessible interface; the progress
    // notice is the status bar's child.
    QAccessibleInterface *statusBar() const;
    QAccessibleInterface *progressNotice() const;
    QAccessibleInterface *notification() const;

    // What they show now.
    bool downloading() const { return downloading_; }
    QString progressText() const;
    bool noticeShown() const { return noticeShown_; }
    QString noticeText() const { return noticeText_; }
    QWidget *window() const { return window_; }

public Q_SLOTS:
    void bodyStarted(RowId row, qint64 size);
    void bodyProgressed(RowId row, qint64 received, qint64 size);
    void transferEnded(RowId row, bool done, const QString &status);
    // The transfer of a removed row has ended: its progress goes.
    void transferDropped();

private:
    QString fileName(RowId row) const;
    bool progressDue() const;
    void tellProgress();
    void hideProgress();
    void showNotice(const QString &text);

    const DownloadList &list_;
    QPointer<QWidget> window_;
    QAccessible::Id statusBarId_;
    QAccessible::Id progressId_;
    QAccessible::Id noticeId_;
    QElapsedTimer sinceBodyStarted_;  // invalid while no body arrives
    bool downloading_ = false;        // the progress is shown
    QString progressName_;
    qint64 received_ = 0;
    qint64 size_ = 0;
    QElapsedTimer sinceProgressTold_;  // invalid until told for this body
    QString progressTold_;
    std::chrono::milliseconds progressSpacing_ = kProgressSpacing;
    bool noticeShown_ = false;
    QString noticeText_;
    QTimer noticeSpacing_;  // runs for kNoticeSpacing after a notice
    QString noticeDue_;     // a notice for the end of the spacing, or none
};
