#include "window/download_announcer.h"

#include "base/columns.h"
#include "list/download_list.h"

#include <QAccessibleValueInterface>
#include <QWidget>
#include <utility>

namespace {
// What both objects share: no children, a place in the window, read only.
class AnnouncerObject : public QAccessibleInterface {
public:
    explicit AnnouncerObject(DownloadAnnouncer *announcer) : announcer_(announcer) {}

    bool isValid() const override { return announcer_ && announcer_->window(); }
    QObject *object() const override { return nullptr; }
    QAccessibleInterface *parent() const override
    {
        return isValid() ? QAccessible::queryAccessibleInterface(announcer_->window()) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString &) override {}
    // A screen reader ignores what has no size on the screen.
    QRect rect() const override
    {
        if (!isValid() || !announcer_->window()->isVisible())
            return {};
        const QWidget *window = announcer_->window();
        return QRect(window->mapToGlobal(QPoint(0, 0)), window->size());
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invisible = !isValid() || !shown();
        state.readOnly = true;
        return state;
    }

protected:
    virtual bool shown() const = 0;
    QPointer<DownloadAnnouncer> announcer_;
};

class ProgressObject : public AnnouncerObject, public QAccessibleValueInterface {
public:
    using AnnouncerObject::AnnouncerObject;

    QAccessible::Role role() const override { return QAccessible::ProgressBar; }
    QString text(QAccessible::Text t) const override
    {
        return isValid() && t == QAccessible::Name ? announcer_->progressName() : QString();
    }
    // Always a value: assistive technology asks once which interfaces an
    // object has. Without a size the range is empty, no share to speak of.
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ValueInterface ? static_cast<QAccessibleValueInterface *>(this) : nullptr;
    }

    QVariant currentValue() const override { return sized() ? announcer_->received() : qint64(0); }
    void setCurrentValue(const QVariant &) override {}
    QVariant maximumValue() const override { return sized() ? announcer_->size() : qint64(0); }
    QVariant minimumValue() const override { return qint64(0); }
    QVariant minimumStepSize() const override { return qint64(0); }

protected:
    bool shown() const override { return announcer_->downloading(); }

private:
    bool sized() const { return isValid() && announcer_->size() > 0; }
};

class NoticeObject : public AnnouncerObject {
public:
    using AnnouncerObject::AnnouncerObject;

    QAccessible::Role role() const override { return QAccessible::Notification; }
    QString text(QAccessible::Text t) const override
    {
        return isValid() && t == QAccessible::Name ? announcer_->noticeText() : QString();
    }

protected:
    bool shown() const override { return announcer_->noticeShown(); }
};

void tell(QAccessibleInterface *object, QAccessible::Event type)
{
    if (!QAccessible::isActive() || !object)
        return;
    QAccessibleEvent event(object, type);
    QAccessible::updateAccessibility(&event);
}
}

DownloadAnnouncer::DownloadAnnouncer(const DownloadList &list, QWidget *window)
    : list_(list),
      window_(window),
      progressId_(QAccessible::registerAccessibleInterface(new ProgressObject(this))),
      noticeId_(QAccessible::registerAccessibleInterface(new NoticeObject(this)))
{
    noticeSpacing_.setSingleShot(true);
    noticeSpacing_.setInterval(kNoticeSpacing);
    connect(&noticeSpacing_, &QTimer::timeout, this, [this] {
        if (!noticeDue_.isNull())
            showNotice(std::exchange(noticeDue_, QString()));
    });
}

DownloadAnnouncer::~DownloadAnnouncer()
{
    QAccessible::deleteAccessibleInterface(progressId_);
    QAccessible::deleteAccessibleInterface(noticeId_);
}

QAccessibleInterface *DownloadAnnouncer::progressBar() const
{
    return QAccessible::accessibleInterface(progressId_);
}

QAccessibleInterface *DownloadAnnouncer::notification() const
{
    return QAccessible::accessibleInterface(noticeId_);
}

QString DownloadAnnouncer::fileName(RowId row) const
{
    return list_.Exists(row) ? list_.SubItem(row, ColName) : QString();
}

void DownloadAnnouncer::bodyStarted(RowId row, qint64 size)
{
    progressName_ = fileName(row);
    received_ = 0;
    size_ = size;
    sinceBodyStarted_.start();
}

void DownloadAnnouncer::bodyProgressed(RowId, qint64 received, qint64 size)
{
    received_ = received;
    size_ = size;
    if (!downloading_ && sinceBodyStarted_.isValid() && sinceBodyStarted_.hasExpired(kProgressAfter.count())) {
        downloading_ = true;
        tell(progressBar(), QAccessible::NameChanged);
        tell(progressBar(), QAccessible::ObjectShow);
    }
    if (!downloading_ || !QAccessible::isActive() || size <= 0)
        return;
    QAccessibleValueChangeEvent event(progressBar(), received);
    QAccessible::updateAccessibility(&event);
}

void DownloadAnnouncer::transferDropped()
{
    hideProgress();
}

void DownloadAnnouncer::hideProgress()
{
    sinceBodyStarted_.invalidate();
    if (downloading_) {
        downloading_ = false;
        tell(progressBar(), QAccessible::ObjectHide);
    }
}

void DownloadAnnouncer::transferEnded(RowId row, bool done, const QString &status)
{
    hideProgress();
    const QString name = fileName(row);
    const QString text = name.isEmpty() ? status : name + QStringLiteral(": ") + status;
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
        noticeShown_ = false;
        tell(notification(), QAccessible::ObjectHide);
    }
    noticeText_ = text;
    noticeShown_ = true;
    tell(notification(), QAccessible::NameChanged);
    tell(notification(), QAccessible::ObjectShow);
    noticeSpacing_.start();
}
