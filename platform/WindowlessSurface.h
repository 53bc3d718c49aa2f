#pragma once
// The windowless controls (labels) of a windowed control, as both backends show them: they have no
// window; the windowed control's window, their surface, draws them in their areas, back to front,
// and serves their pointer events by hit test. A window per label would cost far more to make and
// to map than the label's drawing. The backends draw and translate their events only.
#include <unordered_set>

#include "platform/Controls.h"

namespace qvlc::platform {

// A rectangle on a surface, in the surface's client coordinates.
struct SurfaceRect {
    int left = 0, top = 0, width = 0, height = 0;
    bool Empty() const { return width <= 0 || height <= 0; }
    bool Contains(int x, int y) const {
        return x >= left && x < static_cast<long long>(left) + width && y >= top &&
               y < static_cast<long long>(top) + height;
    }
    friend bool operator==(const SurfaceRect&, const SurfaceRect&) = default;
};

class WindowlessSurface;

// A windowless control as its surface sees it: where it lies and whether it is shown. A backend's
// peer of a windowless control is one; it goes from the surface when the peer goes.
class WindowlessChild {
public:
    WindowlessChild(TControl& control, WindowlessSurface* surface);
    virtual ~WindowlessChild();
    WindowlessChild(const WindowlessChild&) = delete;
    WindowlessChild& operator=(const WindowlessChild&) = delete;

    TControl& Control() const { return control_; }
    // The surface, nullptr once it has gone (or for a control without one).
    WindowlessSurface* Surface() const { return surface_; }
    // The area on the surface; empty while the control is hidden.
    SurfaceRect Area() const { return shown_ ? area_ : SurfaceRect{}; }
    // Follows the control to where it lies on the surface now, and to its visibility. A change
    // repaints the area it left and the area it covers now, nothing else; no change repaints its
    // area (the drawing may have changed). True when it moved, changed its size or was shown or
    // hidden.
    bool Follow(const SurfaceRect& area);
    // Follows the surface's scrolled content, which the surface repaints as a whole.
    void Place(const SurfaceRect& area) { area_ = area; }

private:
    friend class WindowlessSurface;
    void Repaint() const;

    TControl& control_;
    WindowlessSurface* surface_;
    SurfaceRect area_;
    bool shown_ = false;
};

// The window of a windowed control that shows windowless children.
class WindowlessSurface {
public:
    explicit WindowlessSurface(const TWinControl& owner) : owner_(owner) {}
    virtual ~WindowlessSurface();
    WindowlessSurface(const WindowlessSurface&) = delete;
    WindowlessSurface& operator=(const WindowlessSurface&) = delete;

    // The windowless child of a control shown on some surface, nullptr for any other control.
    static WindowlessChild* ChildOf(const TControl& control);
    // The topmost shown windowless child at a point of the surface, or nullptr.
    WindowlessChild* ChildAt(int x, int y) const;
    // Calls f(child) for each windowless child, back to front, in the model's stacking order.
    template <class F> void ForEachChild(F&& f) const {
        for (const TControl* control : owner_.Controls())
            if (WindowlessChild* child = ChildOf(*control)) f(*child);
    }

    // The pointer moved to a point of the surface: the child it left hears OnMouseLeave, then the
    // child it entered OnMouseEnter.
    void PointerMoved(int x, int y) { Hover(ChildAt(x, y)); }
    // The pointer left the surface.
    void PointerLeft() { Hover(nullptr); }
    // The left button went down, and came up, at a point: the child it went down on hears
    // OnClick when it comes up inside the same child. The backend passes the click on to the
    // surface's own control after, as a child window passes on a click it does not take.
    void ButtonDown(int x, int y) { pressed_ = ChildAt(x, y); }
    void ButtonUp(int x, int y);

protected:
    // Repaints an area of the surface's window (never empty).
    virtual void Repaint(const SurfaceRect& area) = 0;
    // The pointer goes from one child to another (or to or from none), before the handlers run.
    virtual void HoverChanging() {}

private:
    friend class WindowlessChild;
    void Add(WindowlessChild* child) { children_.insert(child); }
    // A child goes away: it is under the pointer or pressed no longer.
    void Forget(WindowlessChild* child);
    void Hover(WindowlessChild* child);

    const TWinControl& owner_;
    // Every child, so that it hears when the surface goes; a set, as labels go one by one.
    std::unordered_set<WindowlessChild*> children_;
    WindowlessChild* hovered_ = nullptr;      // the child the pointer is over
    WindowlessChild* pressed_ = nullptr;      // the child the left button went down on
};

}  // namespace qvlc::platform
