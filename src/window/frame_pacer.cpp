#include "window/frame_pacer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace {
// What the user does to the window, which wants its answer painted at once.
bool isInput(const QEvent &event)
{
    switch (event.type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::InputMethod:
        return true;
    default:
        return event.isInputEvent();
    }
}
}

FramePacer::FramePacer(QWidget &window, std::optional<std::chrono::milliseconds> frame)
    : QObject(&window), window_(window), frame_(frame)
{
    frameEnd_.setSingleShot(true);
    frameEnd_.setTimerType(Qt::PreciseTimer);
    connect(&frameEnd_, &QTimer::timeout, this, &FramePacer::paintHeld);
    window_.installEventFilter(this);
    watchInput();
}

std::chrono::nanoseconds FramePacer::frame() const
{
    if (frame_)
        return *frame_;
    const QScreen *screen = window_.screen();
    const double hertz = std::max(60.0, screen ? screen->refreshRate() : 0.0);
    return std::chrono::nanoseconds(qint64(1e9 / hertz));
}

// The window's native window comes with its first show, and may be made anew.
void FramePacer::watchInput()
{
    QWindow *handle = window_.windowHandle();
    if (handle == input_)
        return;
    if (input_)
        input_->removeEventFilter(this);
    input_ = handle;
    if (input_)
        input_->installEventFilter(this);
}

bool FramePacer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &window_) {
        if (event->type() == QEvent::Show || event->type() == QEvent::WinIdChange)
            watchInput();
        if (event->type() != QEvent::UpdateRequest)
            return false;
        const bool quiet = !sincePaint_.isValid() || std::chrono::nanoseconds(sincePaint_.nsecsElapsed()) >= frame();
        if (painting_ || answersInput_ || quiet) {
            held_ = false;
            answersInput_ = false;
            frameEnd_.stop();
            sincePaint_.start();
            return false;  // painted now
        }
        if (!held_) {
            held_ = true;
            const auto left = frame() - std::chrono::nanoseconds(sincePaint_.nsecsElapsed());
            frameEnd_.start(std::chrono::ceil<std::chrono::milliseconds>(left));
        }
        return true;  // the repaint manager asks for no other paint meanwhile
    }
    if (watched == input_ && isInput(*event)) {
        answersInput_ = true;
        if (held_) {
            // Painted once the input is handled, with what it changes.
            held_ = false;
            frameEnd_.stop();
            QCoreApplication::postEvent(&window_, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
        }
    }
    return false;
}

void FramePacer::paintHeld()
{
    if (!held_)
        return;
    held_ = false;
    painting_ = true;
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(&window_, &request);
    painting_ = false;
}
