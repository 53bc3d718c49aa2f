// The windowless children of a window, as both backends show them: hit test in the model's
// stacking order, the enter and leave sequence, click routing, the areas a change repaints, and
// the restacking of a window's children.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Controls.h"
#include "platform/WindowLayout.h"
#include "platform/WindowlessSurface.h"

namespace {

using namespace qvlc::platform;

// A surface that writes down what it would repaint.
struct FakeSurface : WindowlessSurface {
    using WindowlessSurface::WindowlessSurface;
    void Repaint(const SurfaceRect& r) override {
        repainted.push_back(std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.width) +
                            "x" + std::to_string(r.height));
    }
    void HoverChanging() override { ++hoverChanges; }
    std::vector<std::string> repainted;
    int hoverChanges = 0;
};

// A backend's peer of a windowless control, placed at the control's own bounds.
struct FakeChild : ControlPeer, WindowlessChild {
    using WindowlessChild::WindowlessChild;
    void Sync() override { Follow({Control().Left(), Control().Top(), Control().Width(), Control().Height()}); }
};

// A form with labels whose handlers write to one log, and a surface for the form.
struct Window {
    std::vector<std::string> log;
    std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
    std::unique_ptr<FakeSurface> surface = std::make_unique<FakeSurface>(*form);

    TLabel* Label(const std::string& name, int left, int top, int width, int height) {
        auto* label = new TLabel(form.get());
        label->SetName(name);
        label->SetParent(form.get());
        label->SetAutoSize(false);
        label->SetBounds(left, top, width, height);
        label->OnMouseEnter = [this, name] { log.push_back("enter " + name); };
        label->OnMouseLeave = [this, name] { log.push_back("leave " + name); };
        label->OnClick = [this, name] { log.push_back("click " + name); };
        label->SetPeer(std::make_unique<FakeChild>(*label, surface.get()));
        label->Peer()->Sync();
        return label;
    }
    std::string At(int x, int y) const {
        const WindowlessChild* child = surface->ChildAt(x, y);
        return child ? child->Control().Name() : "-";
    }
};

TEST(WindowlessSurface, HitTestFindsTheTopmostShownChild) {
    Window w;
    w.Label("back", 0, 0, 100, 100);
    TLabel* front = w.Label("front", 50, 50, 100, 100);
    TLabel* hidden = w.Label("hidden", 0, 0, 30, 30);
    hidden->SetVisible(false);
    const struct {
        int x, y;
        const char* child;
    } cases[] = {
        {10, 10, "back"},  {60, 60, "front"},  {99, 99, "front"}, {120, 10, "-"},
        {49, 49, "back"},  {149, 149, "front"}, {150, 60, "-"},    {60, 150, "-"},
        {-1, 0, "-"},
    };
    for (const auto& c : cases) EXPECT_EQ(w.At(c.x, c.y), c.child) << c.x << "," << c.y;
    // The model's stacking order decides, as it changes.
    front->SendToBack();
    EXPECT_EQ(w.At(60, 60), "back");
    EXPECT_EQ(w.At(120, 120), "front");
}

TEST(WindowlessSurface, PointerMovesEnterAndLeaveOneChildAtATime) {
    Window w;
    w.Label("a", 0, 0, 50, 20);
    w.Label("b", 40, 0, 50, 20);
    FakeSurface& s = *w.surface;
    s.PointerMoved(5, 5);
    s.PointerMoved(6, 6);    // within a: nothing new
    s.PointerMoved(45, 5);   // onto b, which lies above a
    s.PointerMoved(95, 5);   // off every child
    s.PointerMoved(95, 6);
    s.PointerMoved(10, 10);
    s.PointerLeft();
    s.PointerLeft();
    EXPECT_EQ(w.log, (std::vector<std::string>{"enter a", "leave a", "enter b", "leave b", "enter a", "leave a"}));
    EXPECT_EQ(s.hoverChanges, 5);
}

TEST(WindowlessSurface, ALeaveHandlerMayRemoveTheChildBeingEntered) {
    Window w;
    TLabel* a = w.Label("a", 0, 0, 50, 20);
    TLabel* b = w.Label("b", 60, 0, 50, 20);
    a->OnMouseLeave = [&] {
        w.log.push_back("leave a, b goes");
        b->SetPeer(nullptr);
    };
    w.surface->PointerMoved(5, 5);
    w.surface->PointerMoved(65, 5);
    w.surface->PointerLeft();
    EXPECT_EQ(w.log, (std::vector<std::string>{"enter a", "leave a, b goes"}));
}

TEST(WindowlessSurface, AClickGoesToTheChildThePressAndReleaseShare) {
    Window w;
    w.Label("a", 0, 0, 50, 20);
    w.Label("b", 60, 0, 50, 20);
    const struct {
        const char* name;
        int downX, upX;
        std::vector<std::string> log;
    } cases[] = {
        {"down and up on a", 5, 45, {"click a"}},
        {"down on a, up on b", 5, 65, {}},
        {"down on a, up outside", 5, 200, {}},
        {"down outside, up on a", 200, 5, {}},
    };
    for (const auto& c : cases) {
        w.log.clear();
        w.surface->ButtonDown(c.downX, 5);
        w.surface->ButtonUp(c.upX, 5);
        EXPECT_EQ(w.log, c.log) << c.name;
    }
    // A release without a press on this surface clicks nothing.
    w.log.clear();
    w.surface->ButtonUp(5, 5);
    EXPECT_TRUE(w.log.empty());
}

TEST(WindowlessSurface, AChildThatGoesBetweenPressAndReleaseIsNotClicked) {
    Window w;
    TLabel* a = w.Label("a", 0, 0, 50, 20);
    w.surface->ButtonDown(5, 5);
    // The label's peer is made anew (a backend remakes a control's peer so).
    a->SetPeer(std::make_unique<FakeChild>(*a, w.surface.get()));
    a->Peer()->Sync();
    w.surface->ButtonUp(5, 5);
    EXPECT_TRUE(w.log.empty());
}

TEST(WindowlessSurface, AChangeRepaintsTheAreaLeftAndTheAreaCoveredNow) {
    Window w;
    TLabel* a = w.Label("a", 10, 20, 30, 40);
    FakeSurface& s = *w.surface;
    EXPECT_EQ(s.repainted, (std::vector<std::string>{"10,20 30x40"}));
    // Each change of the model syncs the peer.
    const auto after = [&](auto change) {
        s.repainted.clear();
        change();
        return s.repainted;
    };
    const auto redraw = [&] { a->Peer()->Sync(); };
    EXPECT_EQ(after(redraw), (std::vector<std::string>{"10,20 30x40"}));  // a new drawing, same place
    EXPECT_EQ(after([&] { a->SetLeft(15); }), (std::vector<std::string>{"10,20 30x40", "15,20 30x40"}));
    EXPECT_EQ(after([&] { a->SetWidth(5); }), (std::vector<std::string>{"15,20 30x40", "15,20 5x40"}));
    EXPECT_EQ(after([&] { a->SetVisible(false); }), (std::vector<std::string>{"15,20 5x40"}));
    EXPECT_EQ(after(redraw), (std::vector<std::string>{}));  // hidden: nothing to repaint
    EXPECT_EQ(after([&] { a->SetVisible(true); }), (std::vector<std::string>{"15,20 5x40"}));
    EXPECT_EQ(after([&] { a->SetHeight(0); }), (std::vector<std::string>{"15,20 5x40"}));
    // A child that goes repaints the area it covered.
    a->SetHeight(40);
    s.repainted.clear();
    a->SetPeer(nullptr);
    EXPECT_EQ(s.repainted, (std::vector<std::string>{"15,20 5x40"}));
}

TEST(WindowlessSurface, ChildrenOutliveTheirSurfaceQuietly) {
    Window w;
    TLabel* a = w.Label("a", 0, 0, 50, 20);
    auto* child = dynamic_cast<FakeChild*>(a->Peer());
    w.surface.reset();
    EXPECT_EQ(child->Surface(), nullptr);
    a->SetLeft(30);  // repaints nothing, reaches no surface
    a->SetPeer(nullptr);
}

TEST(WindowlessSurface, ChildrenArePaintedBackToFrontInTheModelsOrder) {
    Window w;
    TLabel* a = w.Label("a", 0, 0, 10, 10);
    w.Label("b", 0, 0, 10, 10);
    auto* plain = new TMemo(w.form.get());  // a windowed control, not the surface's to paint
    plain->SetParent(w.form.get());
    const auto order = [&] {
        std::string names;
        w.surface->ForEachChild([&](WindowlessChild& child) { names += child.Control().Name(); });
        return names;
    };
    EXPECT_EQ(order(), "ab");
    a->BringToFront();
    EXPECT_EQ(order(), "ba");
}

TEST(Restack, WindowlessChildrenGoBelowWindowedOnesAndOnlyAChangeRestacks) {
    Window w;
    TLabel* a = w.Label("a", 0, 0, 10, 10);
    auto* memo = new TMemo(w.form.get());
    memo->SetName("memo");
    memo->SetParent(w.form.get());
    w.Label("b", 0, 0, 10, 10);
    std::vector<const TControl*> last;
    std::string raised;
    const auto restack = [&] {
        raised.clear();
        return Restack(*w.form, last, [&](const TControl& c) { raised += c.Name() + " "; });
    };
    EXPECT_TRUE(restack());
    EXPECT_EQ(raised, "a b memo ");
    EXPECT_FALSE(restack());
    EXPECT_EQ(raised, "");
    a->BringToFront();
    EXPECT_TRUE(restack());
    EXPECT_EQ(raised, "b a memo ");
}

}  // namespace
