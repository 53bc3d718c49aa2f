#pragma once
// Layout rules of the window every backend follows: how children stack and when a form scrolls.
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/Controls.h"

namespace qvlc::platform {

// The children of a windowed control as a window system stacks them, bottom first: the windowless
// ones (drawn on the control's own window) below the windowed ones, each group in back-to-front order.
std::vector<const TControl*> StackingOrder(const TWinControl& parent);

// Restacks a windowed control's children when their stacking order differs from the last one
// seen: raise(child) for each, bottom first, as the backend puts a child's window on top of its
// siblings. True when it did, and so the windowless children are to be painted in the new order.
template <class Raise> bool Restack(const TWinControl& parent, std::vector<const TControl*>& lastOrder, Raise&& raise) {
    std::vector<const TControl*> order = StackingOrder(parent);
    if (order == lastOrder) return false;
    for (const TControl* c : order) raise(*c);
    lastOrder = std::move(order);
    return true;
}

// Auto scroll in a client area of a size with scroll bars of a thickness: which bars the form needs
// (a bar takes room from the other direction, which may then need its own bar too), the part of
// the area left for the content, and how far the content reaches.
struct ScrollLayout {
    bool across = false, down = false;
    int shownWidth = 0, shownHeight = 0;
    int contentWidth = 0, contentHeight = 0;
};
ScrollLayout AutoScrollLayout(const TForm& form, int width, int height, int barWidth, int barHeight);

// A captioned window keeps its caption bar, its close box and the icon panel in reach, as the
// window system keeps a window no larger than the work area: in a direction in which it is
// larger, it gets the work area's size and starts where the work area starts. A window without
// a caption, and a window that fits, keep what the script gave them.
void KeepWithinWorkArea(TForm& form, int left, int top, int width, int height);

// How opaque a pixel of a form's picture is where the window shows it over what lies behind: 0
// for the key colour's pixels of a colour-keyed form, else the blend value of an alpha-blended
// form, else 255. Colours as 0xRRGGBB; the key as the backend resolves the form's key colour.
int SeenThroughAlpha(const TForm& form, uint32_t rgb, uint32_t keyRgb);
// Whether a form's picture has see-through pixels at all.
inline bool SeenThrough(const TForm& form) { return form.TransparentColor() || form.AlphaBlend(); }

}  // namespace qvlc::platform
