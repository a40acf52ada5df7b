#pragma once

#include <QRect>
#include <QScrollBar>

// The list's scroll bar, as any: only a step that moves the slider between
// its ends draws just where the slider was and where it is. Qt draws the
// whole bar at every step, the current row moving down one row at a time
// included, and a tall bar's gradients then go through the raster engine's
// thread pool; the groove and the arrows look the same at every such step.
class ListScrollBar : public QScrollBar {
    Q_OBJECT
public:
    explicit ListScrollBar(Qt::Orientation orientation, QWidget *parent = nullptr);

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QRect sliderRect() const;
    bool atAnEnd() const { return value() == minimum() || value() == maximum(); }

    QRect drawnSlider_;  // where the last paint put the slider
    bool drawnAtAnEnd_ = true;
};
