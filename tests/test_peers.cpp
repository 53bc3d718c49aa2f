// What the backends' peers share: the list of live peers that the backend drops before it goes,
// the drawn icon that every image control shows, and the memos' hold while a form is first shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Controls.h"
#include "platform/MemoHold.h"
#include "platform/Peers.h"

namespace {

using namespace qvlc::platform;

struct FakePeer;
using Registry = PeerRegistry<FakePeer>;

// A peer that registers itself as the backends' peers do and writes down when it goes.
struct FakePeer : ControlPeer {
    FakePeer(Registry& registry, TControl& control, std::vector<std::string>& log)
        : registry(registry), control(control), log(log) {
        registry.Add(this);
    }
    ~FakePeer() override {
        registry.Remove(this);
        log.push_back("gone " + control.Name());
        // A peer whose window holds another control's window takes that peer with it.
        if (takes) takes->SetPeer(nullptr);
    }
    void Sync() override {}
    TControl& Model() const { return control; }
    Registry& registry;
    TControl& control;
    std::vector<std::string>& log;
    TControl* takes = nullptr;
};

struct Window {
    std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
    TLabel* Label(const std::string& name) {
        auto* label = new TLabel(form.get());
        label->SetName(name);
        label->SetParent(form.get());
        return label;
    }
};

FakePeer* Attach(Registry& registry, TControl& control, std::vector<std::string>& log) {
    auto peer = std::make_unique<FakePeer>(registry, control, log);
    FakePeer* made = peer.get();
    control.SetPeer(std::move(peer));
    return made;
}

TEST(PeerRegistry, DropsEveryPeerAfterShowingEachToTheFirstStep) {
    // The peers write to these, so they outlast the window.
    Registry registry;
    std::vector<std::string> log;
    Window w;
    w.form->SetName("main");
    std::vector<TControl*> controls{w.form.get(), w.Label("a"), w.Label("b")};
    for (TControl* c : controls) Attach(registry, *c, log);
    registry.DropPeers([&](FakePeer& peer) { log.push_back("first " + peer.Model().Name()); });
    for (TControl* c : controls) EXPECT_EQ(c->Peer(), nullptr) << c->Name();
    ASSERT_EQ(log.size(), 6u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(log[i].rfind("first ", 0), 0u) << log[i];
    for (size_t i = 3; i < 6; ++i) EXPECT_EQ(log[i].rfind("gone ", 0), 0u) << log[i];
}

TEST(PeerRegistry, APeerThatWentWithAnotherIsNotDroppedAgain) {
    Registry registry;
    std::vector<std::string> log;
    Window w;
    TLabel* holder = w.Label("holder");
    TLabel* held = w.Label("held");
    Attach(registry, *holder, log)->takes = held;
    Attach(registry, *held, log);
    registry.DropPeers();
    EXPECT_EQ(holder->Peer(), nullptr);
    EXPECT_EQ(held->Peer(), nullptr);
    std::sort(log.begin(), log.end());
    EXPECT_EQ(log, (std::vector<std::string>{"gone held", "gone holder"}));
    // Nothing is left to drop.
    registry.DropPeers();
    EXPECT_EQ(log.size(), 2u);
}

// The icon is drawn once for each new data or size, and kept while they stay.
TEST(IconCache, DrawsOnceForEachNewDataOrSize) {
    IconCache<std::string, int> cache;
    std::vector<std::string> drawn;
    const auto draw = [&](const std::string& data, int size) {
        drawn.push_back(data + "@" + std::to_string(size));
        return data == "broken" ? std::string() : "icon of " + drawn.back();
    };
    EXPECT_EQ(cache.Get("one", 32, draw), "icon of one@32");
    EXPECT_EQ(cache.Get("one", 32, draw), "icon of one@32");
    EXPECT_EQ(cache.Get("one", 16, draw), "icon of one@16");
    EXPECT_EQ(cache.Get("two", 16, draw), "icon of two@16");
    // Data that draws no icon is not tried again while it stays.
    EXPECT_EQ(cache.Get("broken", 16, draw), "");
    EXPECT_EQ(cache.Get("broken", 16, draw), "");
    // No data, no icon, and the one kept stays.
    EXPECT_EQ(cache.Get("", 16, draw), "");
    EXPECT_EQ(drawn, (std::vector<std::string>{"one@32", "one@16", "two@16", "broken@16"}));
}

// A memo peer as the backends sync one: its new text waits while the hold is on.
struct FakeMemo {
    FakeMemo(MemoHold<FakeMemo>& hold, std::string name, std::vector<std::string>& filled)
        : hold(hold), name(std::move(name)), filled(filled) {}
    void Sync() {
        if (hold.Holds()) hold.Hold(this);
        else FillText();
    }
    void FillText() { filled.push_back(name); }
    MemoHold<FakeMemo>& hold;
    std::string name;
    std::vector<std::string>& filled;
};

TEST(MemoHold, TextsWaitUntilTheFormIsShownThenFillOnceInOrder) {
    MemoHold<FakeMemo> hold;
    std::vector<std::string> filled;
    FakeMemo a(hold, "a", filled), b(hold, "b", filled), gone(hold, "gone", filled);
    hold.WhileShowing([&] {
        b.Sync();
        a.Sync();
        b.Sync();  // synced again while held: filled once
        gone.Sync();
        hold.Forget(&gone);  // went before the form was shown
        EXPECT_TRUE(filled.empty());
    });
    EXPECT_EQ(filled, (std::vector<std::string>{"b", "a"}));
    // After the first show a memo fills at once.
    EXPECT_FALSE(hold.Holds());
    a.Sync();
    EXPECT_EQ(filled, (std::vector<std::string>{"b", "a", "a"}));
}

TEST(MemoHold, AFailedShowStillFillsTheHeldTextsAndEndsTheHold) {
    MemoHold<FakeMemo> hold;
    std::vector<std::string> filled;
    FakeMemo a(hold, "a", filled);
    EXPECT_THROW(hold.WhileShowing([&] {
        a.Sync();
        throw std::runtime_error("no window");
    }),
                 std::runtime_error);
    EXPECT_EQ(filled, (std::vector<std::string>{"a"}));
    EXPECT_FALSE(hold.Holds());
}

}  // namespace
