/*
 * Works on a copy of the layout, so a field it does not assign keeps its previous value.
 */
#include "window/resize_rule.h"

ResizeLayout applyResizeRule(ResizeLayout layout, float scaleWidth, float scaleHeight)
{
    layout.listWidth = scaleWidth;
    if (!(scaleHeight > layout.addHeight))
        return layout;
    // At a height of 4710 with both buttons 255 high, both tops and the list height become 4455.
    layout.addTop = scaleHeight - layout.addHeight;
    layout.delTop = scaleHeight - layout.delHeight;
    layout.listHeight = scaleHeight - layout.addHeight;
    return layout;
}
