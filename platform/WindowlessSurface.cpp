/*
 * Tracks a surface's windowless children and routes pointer events to them. Each child adds itself
 * to its surface when made. When the child goes, it has the surface forget it and repaints its
 * area. When the surface goes first, it nulls every child's pointer back to it. Follow and the
 * destructor repaint through the surface's Repaint. ChildAt hit-tests the owner's controls from
 * the top down. Hover and ButtonUp then run the control's handlers, with hovered_ and pressed_
 * updated before those handlers run.
 */
#include "platform/WindowlessSurface.h"

#include <utility>

#include "platform/Peers.h"

namespace qvlc::platform {

WindowlessChild::WindowlessChild(TControl& control, WindowlessSurface* surface) : control_(control), surface_(surface) {
    // The registration lets the surface null surface_ if it goes first.
    if (surface_) surface_->Add(this);
}

WindowlessChild::~WindowlessChild() {
    if (!surface_) return;
    // Forget runs before the repaint, so no pointer state still names this child.
    surface_->Forget(this);
    Repaint();
}

bool WindowlessChild::Follow(const SurfaceRect& area) {
    const bool visible = control_.Visible();
    const bool moved = !(area == area_) || visible != shown_;
    // With no change, this repaints the drawing in place. With a change, it clears the old area
    // before the new one is drawn.
    Repaint();
    if (!moved) return false;
    area_ = area;
    shown_ = visible;
    Repaint();
    return true;
}

void WindowlessChild::Repaint() const {
    if (surface_ && !Area().Empty()) surface_->Repaint(Area());
}

WindowlessSurface::~WindowlessSurface() {
    // Children may outlive the surface; with surface_ null, their later calls do nothing.
    for (WindowlessChild* child : children_) child->surface_ = nullptr;
}

WindowlessChild* WindowlessSurface::ChildOf(const TControl& control) {
    return dynamic_cast<WindowlessChild*>(control.Peer());
}

WindowlessChild* WindowlessSurface::ChildAt(int x, int y) const {
    const auto& controls = owner_.Controls();
    // Later controls are drawn on top, so walking backwards finds the topmost child first.
    for (auto it = controls.rbegin(); it != controls.rend(); ++it)
        if (WindowlessChild* child = ChildOf(**it); child && child->Area().Contains(x, y))
            return child;
    return nullptr;
}

void WindowlessSurface::ButtonUp(int x, int y) {
    // The press is cleared even when no click follows.
    WindowlessChild* child = std::exchange(pressed_, nullptr);
    if (child && child->Area().Contains(x, y) && child->Control().OnClick) SafeCall(child->Control().OnClick);
}

void WindowlessSurface::Forget(WindowlessChild* child) {
    children_.erase(child);
    if (hovered_ == child) hovered_ = nullptr;
    if (pressed_ == child) pressed_ = nullptr;
}

void WindowlessSurface::Hover(WindowlessChild* child) {
    if (child == hovered_) return;
    // hovered_ changes before any handler runs, so a handler that moves the pointer state again
    // starts from the new child.
    WindowlessChild* left = std::exchange(hovered_, child);
    HoverChanging();
    if (left && left->Control().OnMouseLeave) SafeCall(left->Control().OnMouseLeave);
    // The handler may have removed the child it was given.
    if (hovered_ && hovered_->Control().OnMouseEnter) SafeCall(hovered_->Control().OnMouseEnter);
}

}  // namespace qvlc::platform
