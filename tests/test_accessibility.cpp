// The accessible tree and the keyboard's rules, decided from the model for both backends.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/Accessibility.h"
#include "platform/Controls.h"

using namespace qvlc::platform;

namespace {

struct Window {
    std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
    TLabel* Label(const std::string& caption, int left = 0, int top = 0) {
        auto* label = new TLabel(form.get());
        label->SetParent(form.get());
        label->SetCaption(caption);
        label->SetLeft(left);
        label->SetTop(top);
        return label;
    }
    TMemo* Memo() {
        auto* memo = new TMemo(form.get());
        memo->SetParent(form.get());
        return memo;
    }
    TPanel* Button(int left, int top) {
        auto* panel = new TPanel(form.get());
        panel->SetParent(form.get());
        panel->SetBounds(left, top, 40, 40);
        panel->SetTabStop(true);
        panel->SetAccessibleName("Script menu");
        panel->OnPress = [] {};
        return panel;
    }
    AccessibleNode Tree(const TWinControl* focused = nullptr) const { return DescribeWindow(*form, focused); }
};

TEST(AccessibleNames, LabelsAreNamedByTheCaptionAsShown) {
    const struct {
        const char* caption;
        const char* name;
    } rows[] = {
        {"&Name", "Name"},                 // the mark is not read
        {"Salt && pepper", "Salt & pepper"},
        {"a&&&b", "a&b"},                  // "&&" then a marked "b"
        {"first\r\nsecond", "first second"},
        {"one\rtwo\nthree", "one two three"},
        {"trailing&", "trailing"},
        {"", ""},
    };
    for (const auto& row : rows) {
        Window w;
        w.Label(row.caption);
        EXPECT_EQ(w.Tree().children.at(0).name, row.name) << row.caption;
        EXPECT_EQ(w.Tree().children.at(0).role, AccessibleRole::Label);
    }
}

TEST(AccessibleNames, TheHintIsThePlainDescriptionOnlyWhileItIsShown) {
    Window w;
    TLabel* label = w.Label("x");
    label->SetHint("first\r\nsecond\rthird");
    EXPECT_EQ(w.Tree().children[0].description, "") << "a hint the label does not show";
    label->SetShowHint(true);
    EXPECT_EQ(w.Tree().children[0].description, "first\nsecond\nthird");
}

TEST(AccessibleTree, TheFrameTheMemoAndTheButton) {
    Window w;
    w.form->SetCaption("two\rlines");
    w.form->SetClientWidth(300);
    w.form->SetClientHeight(200);
    TMemo* memo = w.Memo();
    memo->SetName("infomemo");
    TPanel* button = w.Button(260, 160);
    const AccessibleNode tree = w.Tree(memo);
    EXPECT_EQ(tree.role, AccessibleRole::Frame);
    EXPECT_EQ(tree.name, "two lines");
    EXPECT_EQ(std::vector<int>({tree.left, tree.top, tree.width, tree.height}), std::vector<int>({0, 0, 300, 200}));
    ASSERT_EQ(tree.children.size(), 2u);
    EXPECT_EQ(tree.children[0].role, AccessibleRole::Text);
    EXPECT_EQ(tree.children[0].name, "infomemo");
    EXPECT_EQ(AccessibleStateNames(tree.children[0].states),
              std::vector<std::string>({"showing", "focusable", "focused", "editable", "multi-line"}));
    EXPECT_EQ(tree.children[1].control, button);
    EXPECT_EQ(tree.children[1].role, AccessibleRole::PushButton);
    EXPECT_EQ(tree.children[1].name, "Script menu");
    EXPECT_EQ(AccessibleActionNames(tree.children[1]), std::vector<std::string>({"press"}));
    EXPECT_TRUE(AccessibleActionNames(tree.children[0]).empty());
}

TEST(AccessibleTree, HiddenAndCoveredLabelsAreNotShowing) {
    Window w;
    TLabel* hidden = w.Label("hidden", 10, 10);
    hidden->SetVisible(false);
    TLabel* under = w.Label("under", 20, 20);
    TLabel* beside = w.Label("beside", 250, 20);
    TMemo* memo = w.Memo();
    memo->SetBounds(0, 0, 200, 100);
    const auto showing = [&w](const TControl* c) {
        for (const auto& node : w.Tree().children)
            if (node.control == c) return (node.states & kStateShowing) != 0;
        return false;
    };
    EXPECT_FALSE(showing(hidden));
    EXPECT_FALSE(showing(under)) << "wholly below the memo's window";
    EXPECT_TRUE(showing(beside));
    memo->SetVisible(false);
    EXPECT_TRUE(showing(under));
}

TEST(AccessibleTree, ChildrenAreInReadingOrder) {
    Window w;
    TLabel* bottom = w.Label("bottom", 0, 90);
    TLabel* right = w.Label("right", 100, 10);
    TLabel* left = w.Label("left", 10, 10);
    TLabel* top = w.Label("top", 50, 0);
    const AccessibleNode tree = w.Tree();
    std::vector<const TControl*> order;
    for (const auto& node : tree.children) order.push_back(node.control);
    EXPECT_EQ(order, std::vector<const TControl*>({top, left, right, bottom}));
}

TEST(Keyboard, TabGoesRoundTheFocusableControlsBothWays) {
    Window w;
    TPanel* button = w.Button(260, 160);
    TMemo* memo = w.Memo();
    memo->SetBounds(0, 0, 200, 100);
    w.Label("not focusable", 0, 120);
    EXPECT_EQ(InitialFocus(*w.form), memo);
    EXPECT_EQ(NextFocus(*w.form, memo, true), button);
    EXPECT_EQ(NextFocus(*w.form, button, true), memo) << "round the window";
    EXPECT_EQ(NextFocus(*w.form, memo, false), button);
    EXPECT_EQ(NextFocus(*w.form, nullptr, true), memo);
    EXPECT_EQ(NextFocus(*w.form, nullptr, false), button);
    memo->SetVisible(false);
    EXPECT_EQ(NextFocus(*w.form, button, true), button) << "a hidden memo is skipped";
    button->SetTabStop(false);
    EXPECT_EQ(InitialFocus(*w.form), nullptr);
    EXPECT_EQ(NextFocus(*w.form, nullptr, true), nullptr);
}

TEST(Keyboard, AnAcceleratorSendsTheFocusToTheControlAfterItsLabel) {
    Window w;
    w.Memo()->SetBounds(0, 0, 200, 20);
    w.Label("&Open", 0, 40);
    w.Label("Salt && pepper", 0, 60);
    w.Label("&first &last", 0, 70);
    TLabel* hidden = w.Label("&Hidden", 0, 80);
    hidden->SetVisible(false);
    TPanel* button = w.Button(260, 160);
    EXPECT_EQ(AcceleratorTarget(*w.form, u'o'), button);
    EXPECT_EQ(AcceleratorTarget(*w.form, u'O'), button) << "any case";
    EXPECT_EQ(AcceleratorTarget(*w.form, u'p'), nullptr) << "\"&&\" marks nothing";
    EXPECT_EQ(AcceleratorTarget(*w.form, u'l'), button) << "the last mark counts";
    EXPECT_EQ(AcceleratorTarget(*w.form, u'f'), nullptr);
    EXPECT_EQ(AcceleratorTarget(*w.form, u'h'), nullptr) << "a hidden label takes no key";
    EXPECT_EQ(AcceleratorTarget(*w.form, u'x'), nullptr);
}

}  // namespace
