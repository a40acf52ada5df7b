/*
 * Tells assistive technology how a download is going and how it ended, through three registered
 * objects without widgets. The objects hold no text: they read it and their visibility from the
 * announcer when asked, so the announcer changes its fields before it sends the event about them.
 * A transfer calls bodyStarted, then bodyProgressed as data comes in, and finally transferEnded or
 * transferDropped, which both take the progress away. End notices pass through showNotice, which
 * starts noticeSpacing_; a successful end within that time waits in noticeDue_.
 */
#include "window/download_announcer.h"

#include "base/columns.h"
#include "base/german_format.h"
#include "list/download_list.h"
#include "platform/listview/accessible_leaf.h"

#include <QGuiApplication>
#include <QWidget>
#include <utility>

namespace {
// What the objects share: a place in the window, read only, no text to set.
class AnnouncerObject : public AccessibleLeaf {
public:
    explicit AnnouncerObject(DownloadAnnouncer *announcer) : announcer_(announcer) {}

    // The announcer is held by a guarded pointer, so an object that a client still holds after the
    // announcer is gone turns invalid.
    bool isValid() const override { return announcer_ && announcer_->window(); }
    QAccessibleInterface *parent() const override
    {
        return isValid() ? QAccessible::queryAccessibleInterface(announcer_->window()) : nullptr;
    }
    QString text(QAccessible::Text t) const override
    {
        return isValid() && t == QAccessible::Name ? name() : QString();
    }
    // A screen reader ignores what has no size on the screen.
    QRect rect() const override
    {
        if (!isValid() || !announcer_->window()->isVisible())
            return {};
        // The objects have no place of their own and take the whole window's.
        const QWidget *window = announcer_->window();
        return QRect(window->mapToGlobal(QPoint(0, 0)), window->size());
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        // The order matters: shown() uses announcer_ unchecked.
        state.invisible = !isValid() || !shown();
        state.readOnly = true;
        return state;
    }

protected:
    // name() and shown() are called only after isValid() has held, so the overrides use announcer_
    // without a test.
    virtual QString name() const { return {}; }
    virtual bool shown() const = 0;
    QPointer<DownloadAnnouncer> announcer_;
};

// Holds the progress notice, so that a screen reader speaks it as a status
// bar's message: without the word "notification" before it.
class StatusBarObject : public AnnouncerObject {
public:
    using AnnouncerObject::AnnouncerObject;

    QAccessible::Role role() const override { return QAccessible::StatusBar; }
    QAccessibleInterface *child(int index) const override
    {
        return isValid() && index == 0 ? announcer_->progressNotice() : nullptr;
    }
    int childCount() const override { return 1; }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // Comparing pointers is enough, since progressNotice() looks up the same registered object
        // by its id each time.
        return isValid() && child && child == announcer_->progressNotice() ? 0 : -1;
    }

protected:
    bool shown() const override { return announcer_->downloading(); }
};

// The running progress, placed below the status bar and not directly below the window. parent()
// here and child() in StatusBarObject must agree, or a client walking the tree up and down would
// get two answers.
class ProgressObject : public AnnouncerObject {
public:
    using AnnouncerObject::AnnouncerObject;

    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessibleInterface *parent() const override { return isValid() ? announcer_->statusBar() : nullptr; }

protected:
    QString name() const override { return announcer_->progressText(); }
    bool shown() const override { return announcer_->downloading(); }
};

// The notice of an ended transfer. It keeps the window as its parent, beside the status bar.
class NoticeObject : public AnnouncerObject {
public:
    using AnnouncerObject::AnnouncerObject;

    QAccessible::Role role() const override { return QAccessible::Notification; }

protected:
    QString name() const override { return announcer_->noticeText(); }
    bool shown() const override { return announcer_->noticeShown(); }
};

void tell(QAccessibleInterface *object, QAccessible::Event type)
{
    // Without a listener no event is built; the callers' own state moves on all the same.
    if (!QAccessible::isActive() || !object)
        return;
    QAccessibleEvent event(object, type);
    QAccessible::updateAccessibility(&event);
}

QString named(const QString &name, const QString &text)
{
    // The name is empty when the row has left the list; the text then stands alone, without a
    // colon before it.
    return name.isEmpty() ? text : name + QStringLiteral(": ") + text;
}
}

DownloadAnnouncer::DownloadAnnouncer(const DownloadList &list, QWidget *window)
    : list_(list),
      window_(window),
      statusBarId_(QAccessible::registerAccessibleInterface(new StatusBarObject(this))),
      progressId_(QAccessible::registerAccessibleInterface(new ProgressObject(this))),
      noticeId_(QAccessible::registerAccessibleInterface(new NoticeObject(this)))
{
    noticeSpacing_.setSingleShot(true);
    noticeSpacing_.setInterval(kNoticeSpacing);
    connect(&noticeSpacing_, &QTimer::timeout, this, [this] {
        // A null text means that none waits, which is not the same as an empty one. The exchange
        // clears the field before showNotice() runs and starts the spacing again.
        if (!noticeDue_.isNull())
            showNotice(std::exchange(noticeDue_, QString()));
    });
}

DownloadAnnouncer::~DownloadAnnouncer()
{
    // The cache owns the registered objects, so they are removed by id.
    QAccessible::deleteAccessibleInterface(statusBarId_);
    QAccessible::deleteAccessibleInterface(progressId_);
    QAccessible::deleteAccessibleInterface(noticeId_);
}

QAccessibleInterface *DownloadAnnouncer::statusBar() const
{
    return QAccessible::accessibleInterface(statusBarId_);
}

QAccessibleInterface *DownloadAnnouncer::progressNotice() const
{
    return QAccessible::accessibleInterface(progressId_);
}

QAccessibleInterface *DownloadAnnouncer::notification() const
{
    return QAccessible::accessibleInterface(noticeId_);
}

QString DownloadAnnouncer::progressText() const
{
    if (!downloading_)
        return {};
    // The casts keep the division from being done in whole numbers: 512 of 2048 gives 0.25, not 0.
    // A size of 0 or less counts as unknown, and the bytes received so far are told instead.
    const QString share = size_ > 0 ? GermanFormat::percent(double(received_) / double(size_))
                                    : GermanFormat::bytes(received_);
    return named(progressName_, share);
}

QString DownloadAnnouncer::fileName(RowId row) const
{
    return list_.Exists(row) ? list_.SubItem(row, ColName) : QString();
}

void DownloadAnnouncer::bodyStarted(RowId row, qint64 size)
{
    // Taken once at the start, so the progress keeps its name even if the row is removed
    // meanwhile.
    progressName_ = fileName(row);
    received_ = 0;
    size_ = size;
    sinceBodyStarted_.start();
}

void DownloadAnnouncer::bodyProgressed(RowId, qint64 received, qint64 size)
{
    received_ = received;
    size_ = size;
    // Progress appears only once the body has run longer than kProgressAfter, so a quick download
    // tells just its end. The time is checked when data arrives, not by a timer. hideProgress()
    // invalidates the clock, so a late call after the end cannot switch progress on again.
    if (!downloading_ && sinceBodyStarted_.isValid() && sinceBodyStarted_.hasExpired(kProgressAfter.count()))
        downloading_ = true;
    if (progressDue())
        tellProgress();
}

// Progress is told only to a listener, while the program is in front, at most once per
// progressSpacing_, and only if its text has changed. An invalid sinceProgressTold_ means nothing
// has been told for this transfer, so the first text need not wait.
bool DownloadAnnouncer::progressDue() const
{
    if (!downloading_ || !QAccessible::isActive() || QGuiApplication::applicationState() != Qt::ApplicationActive)
        return false;
    if (sinceProgressTold_.isValid() && !sinceProgressTold_.hasExpired(progressSpacing_.count()))
        return false;
    // The whole body is told by its end notice, which follows.
    return !(size_ > 0 && received_ >= size_) && progressText() != progressTold_;
}

void DownloadAnnouncer::tellProgress()
{
    // A valid clock also records that the progress has been shown before; it is then hidden first,
    // so that the new text arrives as a fresh appearance.
    if (sinceProgressTold_.isValid())
        tell(progressNotice(), QAccessible::ObjectHide);
    progressTold_ = progressText();
    sinceProgressTold_.start();
    tell(progressNotice(), QAccessible::NameChanged);
    tell(progressNotice(), QAccessible::ObjectShow);
}

void DownloadAnnouncer::transferDropped()
{
    hideProgress();
}

void DownloadAnnouncer::hideProgress()
{
    sinceBodyStarted_.invalidate();
    downloading_ = false;
    // Only progress that was told needs hiding. downloading_ is already false, so a client that
    // asks on this event finds the object invisible; the clock is read here and must be
    // invalidated afterwards.
    if (sinceProgressTold_.isValid())
        tell(progressNotice(), QAccessible::ObjectHide);
    sinceProgressTold_.invalidate();
    // Otherwise the next transfer would keep silent if its first text equalled the last one told.
    progressTold_.clear();
}

void DownloadAnnouncer::transferEnded(RowId row, bool done, const QString &status)
{
    hideProgress();
    const QString text = named(fileName(row), status);
    // Of several quick successes only the latest waits: if a, b and c end within one spacing, a is
    // told at once, c takes the place of b, and c is told when the timer fires. A failure does not
    // wait.
    if (done && noticeSpacing_.isActive()) {
        noticeDue_ = text;
        return;
    }
    if (!noticeDue_.isNull())  // the end before this one comes first
        showNotice(std::exchange(noticeDue_, QString()));
    showNotice(text);
}

void DownloadAnnouncer::showNotice(const QString &text)
{
    if (noticeShown_) {
        // Cleared before the event, so that the old notice already answers as invisible when its
        // hiding is told.
        noticeShown_ = false;
        tell(notification(), QAccessible::ObjectHide);
    }
    noticeText_ = text;
    noticeShown_ = true;
    tell(notification(), QAccessible::NameChanged);
    tell(notification(), QAccessible::ObjectShow);
    // Starting a running timer sets it back, so the spacing counts from the latest notice, also
    // when two are shown in a row.
    noticeSpacing_.start();
}
