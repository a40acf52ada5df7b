#include "platform/listview/list_scroll_bar.h"

#include <QRegion>
#include <QStyle>
#include <QStyleOptionSlider>

ListScrollBar::ListScrollBar(Qt::Orientation orientation, QWidget *parent) : QScrollBar(orientation, parent) {}

QRect ListScrollBar::sliderRect() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
}

void ListScrollBar::sliderChange(SliderChange change)
{
    // At an end the arrows change; a slider held by the mouse, or a style
    // whose bar shows and fades, draws more than the slider.
    const bool onlyTheSliderMoves = change == SliderValueChange && !drawnSlider_.isNull() && !drawnAtAnEnd_
        && !atAnEnd() && !isSliderDown() && !style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, this);
    if (!onlyTheSliderMoves) {
        QScrollBar::sliderChange(change);
        return;
    }
    const QRect slider = sliderRect();
    if (slider == drawnSlider_)
        return;
    // Styles draw the slider's edges (Fusion a pixel) beyond its rectangle:
    // as far again as the bar is thick is drawn around it.
    const int edge = orientation() == Qt::Vertical ? width() : height();
    update(QRegion(drawnSlider_.adjusted(-edge, -edge, edge, edge))
               .united(slider.adjusted(-edge, -edge, edge, edge)));
}

void ListScrollBar::paintEvent(QPaintEvent *event)
{
    QScrollBar::paintEvent(event);
    drawnSlider_ = sliderRect();
    drawnAtAnEnd_ = atAnEnd();
}
