/*
 * Holds the window rules that backends share. StackingOrder puts windowless children below
 * windowed ones. AutoScrollLayout settles which scroll bars a form shows. KeepWithinWorkArea
 * shrinks a captioned form to fit the work area. SeenThroughAlpha gives a pixel's opacity from the
 * form's key colour or blend value.
 */
#include "platform/WindowLayout.h"

#include <algorithm>

namespace qvlc::platform {

// Two passes keep each group in the model's order.
std::vector<const TControl*> StackingOrder(const TWinControl& parent) {
    std::vector<const TControl*> order;
    order.reserve(parent.Controls().size());
    for (const TControl* c : parent.Controls())
        if (!c->IsWindowed()) order.push_back(c);
    for (const TControl* c : parent.Controls())
        if (c->IsWindowed()) order.push_back(c);
    return order;
}

ScrollLayout AutoScrollLayout(const TForm& form, int width, int height, int barWidth, int barHeight) {
    ScrollLayout layout;
    // Without AutoScroll the content extent stays 0, so no bar appears.
    if (form.AutoScroll()) form.ControlExtents(layout.contentWidth, layout.contentHeight, /*scrolledOnly=*/true);
    layout.shownWidth = width;
    layout.shownHeight = height;
    // Example: a 100 by 100 area, bars 10 thick, content 95 by 105. The first pass turns on the
    // down bar, the second narrows the width to 90 and so turns on the across bar, and the third
    // changes nothing.
    for (int pass = 0; pass < 3; ++pass) {
        layout.shownWidth = std::max(0, width - (layout.down ? barWidth : 0));
        layout.shownHeight = std::max(0, height - (layout.across ? barHeight : 0));
        layout.across = layout.contentWidth > layout.shownWidth;
        layout.down = layout.contentHeight > layout.shownHeight;
    }
    return layout;
}

void KeepWithinWorkArea(TForm& form, int left, int top, int width, int height) {
    // An empty work area leaves the form untouched too.
    if (form.BorderStyle() == TFormBorderStyle::bsNone || width <= 0 || height <= 0) return;
    int x = form.Left(), y = form.Top(), w = form.Width(), h = form.Height();
    if (w > width) {
        w = width;
        x = left;
    }
    if (h > height) {
        h = height;
        y = top;
    }
    form.SetBounds(x, y, w, h);
}

int SeenThroughAlpha(const TForm& form, uint32_t rgb, uint32_t keyRgb) {
    // Only the low 24 bits are compared, so a top byte in either colour does not matter.
    if (form.TransparentColor() && (rgb & 0xFFFFFFu) == (keyRgb & 0xFFFFFFu)) return 0;
    return form.AlphaBlend() ? form.AlphaBlendValue() : 255;
}

}  // namespace qvlc::platform
