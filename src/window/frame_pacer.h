#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <optional>

class QWidget;
class QWindow;

// Paints a window at most once per frame of its screen: a change after a
// quiet spell, and anything that answers the user's input (a key, a click,
// a drop), is painted at once, as before; changes that come faster than the
// screen shows them (a download's cells, one small file after another) are
// gathered into one paint at the next frame. Qt paints a window when its
// repaint manager's update request comes back; a request within a frame of
// the last paint is held until the frame ends, so that a quiet window sets
// no timer at all. Expose events (a window shown, uncovered or resized) are
// painted by Qt at once, without a request, and stay so.
class FramePacer : public QObject {
    Q_OBJECT
public:
    // Paces `window`'s paints to `frame`; without one, to the refresh of
    // its screen, at least 60 times a second.
    explicit FramePacer(QWidget &window, std::optional<std::chrono::milliseconds> frame = std::nullopt);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::chrono::nanoseconds frame() const;
    void watchInput();
    void paintHeld();

    QWidget &window_;
    std::optional<std::chrono::milliseconds> frame_;
    QPointer<QWindow> input_;  // where the window's input arrives first
    QElapsedTimer sincePaint_;
    QTimer frameEnd_;
    bool held_ = false;  // an update request waits for the frame's end
    bool answersInput_ = false;  // input came since the last paint
    bool painting_ = false;  // the held request is handed back
};
