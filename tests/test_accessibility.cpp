// The accessible tree and the keyboard's rules, decided from the model for both backends.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Accessibility.h"
#include "platform/Controls.h"

using namespace qvlc::platform;

namespace {

// A form with helpers that add controls to it; each control is created with the form as
// constructor argument and as parent, and the returned raw pointer lets a test change it later.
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
    // A 40 by 40 panel with a tab stop, a name and an OnPress handler; the tree reports it as a
    // push button with a press action, as the frame test checks.
    TPanel* Button(int left, int top) {
        auto* panel = new TPanel(form.get());
        panel->SetParent(form.get());
        panel->SetBounds(left, top, 40, 40);
        panel->SetTabStop(true);
        panel->SetAccessibleName("Script menu");
        panel->OnPress = [] {};
        return panel;
    }
    // Builds the tree anew on each call, so a test that changes a control sees the change on its
    // next call.
    AccessibleNode Tree(const TWinControl* focused = nullptr) const { return DescribeWindow(*form, focused); }
};

TEST(AccessibleNames, LabelsAreNamedByTheCaptionAsShown) {
    // Names drop single '&' marks and turn each '&&' into '&': in a&&&b the '&&' reads as '&' and
    // the next '&' marks 'b', giving a&b. Each line break of any kind becomes one space, and a
    // trailing '&' is dropped.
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
    // A fresh window per row keeps the label the only child, at index 0.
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
    // Unlike names, the description keeps line breaks, turning both "\r\n" and a lone "\r" into
    // "\n".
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
    // Passing the memo as the focused control is what adds its "focused" state.
    const AccessibleNode tree = w.Tree(memo);
    EXPECT_EQ(tree.role, AccessibleRole::Frame);
    EXPECT_EQ(tree.name, "two lines");
    EXPECT_EQ(std::vector<int>({tree.left, tree.top, tree.width, tree.height}), std::vector<int>({0, 0, 300, 200}));
    ASSERT_EQ(tree.children.size(), 2u);
    // The memo at 0,0 comes before the button at 260,160 in reading order; it is named by SetName,
    // as it has no caption.
    EXPECT_EQ(tree.children[0].role, AccessibleRole::Text);
    EXPECT_EQ(tree.children[0].name, "infomemo");
    EXPECT_EQ(AccessibleStateNames(tree.children[0].states),
              std::vector<std::string>({"showing", "focusable", "focused", "editable", "multi-line"}));
    EXPECT_EQ(tree.children[1].control, button);
    EXPECT_EQ(tree.children[1].role, AccessibleRole::PushButton);
    EXPECT_EQ(tree.children[1].name, "Script menu");
    EXPECT_EQ(AccessibleActionNames(tree.children[1]), std::vector<std::string>({"press"}));
    // Only the pressable node lists the press action; the memo lists none.
    EXPECT_TRUE(AccessibleActionNames(tree.children[0]).empty());
}

TEST(AccessibleTree, HiddenAndCoveredLabelsAreNotShowing) {
    Window w;
    TLabel* hidden = w.Label("hidden", 10, 10);
    hidden->SetVisible(false);
    TLabel* under = w.Label("under", 20, 20);
    TLabel* beside = w.Label("beside", 250, 20);
    TMemo* memo = w.Memo();
    // The memo covers 0,0 to 200,100: under, at 20,20, lies wholly inside it, and beside, at
    // 250,20, lies outside it.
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
    // Hiding the covering memo makes the label showing again.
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
    // Order is by top, then left: top at y 0 comes first although its x is 50, then left and right
    // at y 10 by x, then bottom at y 90.
    EXPECT_EQ(order, std::vector<const TControl*>({top, left, right, bottom}));
}

TEST(Keyboard, TabGoesRoundTheFocusableControlsBothWays) {
    Window w;
    TPanel* button = w.Button(260, 160);
    TMemo* memo = w.Memo();
    memo->SetBounds(0, 0, 200, 100);
    w.Label("not focusable", 0, 120);
    // The memo leads although the button was created first, since the memo stands at 0,0 and the
    // button at 260,160; the label is skipped as not focusable.
    EXPECT_EQ(InitialFocus(*w.form), memo);
    EXPECT_EQ(NextFocus(*w.form, memo, true), button);
    EXPECT_EQ(NextFocus(*w.form, button, true), memo) << "round the window";
    EXPECT_EQ(NextFocus(*w.form, memo, false), button);
    // With nothing focused, forward starts at the first control and backward at the last.
    EXPECT_EQ(NextFocus(*w.form, nullptr, true), memo);
    EXPECT_EQ(NextFocus(*w.form, nullptr, false), button);
    memo->SetVisible(false);
    // With the memo hidden the button is the only stop, so Tab wraps round to it.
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
    // &Open at y 40 sends the focus to the next focusable control after it in reading order: the
    // button at y 160, since the memo at y 0 lies before the label.
    EXPECT_EQ(AcceleratorTarget(*w.form, u'o'), button);
    EXPECT_EQ(AcceleratorTarget(*w.form, u'O'), button) << "any case";
    EXPECT_EQ(AcceleratorTarget(*w.form, u'p'), nullptr) << "\"&&\" marks nothing";
    // In &first &last only the mark before 'l' counts, so 'f' reaches nothing.
    EXPECT_EQ(AcceleratorTarget(*w.form, u'l'), button) << "the last mark counts";
    EXPECT_EQ(AcceleratorTarget(*w.form, u'f'), nullptr);
    EXPECT_EQ(AcceleratorTarget(*w.form, u'h'), nullptr) << "a hidden label takes no key";
    EXPECT_EQ(AcceleratorTarget(*w.form, u'x'), nullptr);
}

TEST(Keyboard, TheFindingsStripStandsBeforeTheControlsInTheTabOrder) {
    Window w;
    TPanel* button = w.Button(260, 160);
    TMemo* memo = w.Memo();
    memo->SetBounds(0, 0, 200, 100);
    const struct {
        const TControl* from;
        bool fromStrip, forward;
        const TControl* control;
        bool strip;
        const char* what;
    } rows[] = {
        {nullptr, true, true, memo, false, "from the strip Tab goes to the first control"},
        {nullptr, true, false, button, false, "and Shift+Tab to the last"},
        {button, false, true, nullptr, true, "Tab from the last control comes to the strip"},
        {memo, false, false, nullptr, true, "Shift+Tab from the first control too"},
        {memo, false, true, button, false, "between the controls Tab goes on as without the strip"},
        {button, false, false, memo, false, "and Shift+Tab"},
        {nullptr, false, true, nullptr, true, "from nothing Tab starts at the strip"},
        {nullptr, false, false, button, false, "Shift+Tab at the last control"},
    };
    for (const auto& row : rows) {
        // fromStrip tells whether the focus is on the findings strip; the step names either a
        // control or the strip.
        const FocusStep step = NextFocusWithStrip(*w.form, row.from, row.fromStrip, row.forward);
        EXPECT_EQ(step.control, row.control) << row.what;
        EXPECT_EQ(step.strip, row.strip) << row.what;
    }
    // With the memo hidden and the button out of the tab order, no control remains.
    memo->SetVisible(false);
    button->SetTabStop(false);
    const FocusStep alone = NextFocusWithStrip(*w.form, nullptr, true, true);
    EXPECT_TRUE(alone.strip && !alone.control) << "with no control to go to the strip keeps the focus";
}

TEST(AccessibleParts, TheBannerTheFindingsStripAndTheDesignStatus) {
    // The banner's name joins its lines with spaces, as a label's caption does.
    const AccessibleNode banner = DescribeBanner("f.qvs:3: error: one\r\ntwo\nthree");
    EXPECT_EQ(banner.role, AccessibleRole::Alert);
    EXPECT_EQ(banner.name, "f.qvs:3: error: one two three") << "line breaks read as spaces";
    EXPECT_FALSE(banner.pressable);
    EXPECT_STREQ(AccessibleRoleName(banner.role), "alert");

    const std::vector<std::string> findings = {"f.qvs:2: warning: a", "f.qvs:5: warning: b"};
    const AccessibleNode folded = DescribeFindingsStrip(findings, false);
    EXPECT_EQ(folded.role, AccessibleRole::PushButton);
    // The name carries the count and the action a click takes; one finding gives the singular
    // "finding".
    EXPECT_EQ(folded.name, "2 findings (click to list)");
    EXPECT_EQ(folded.description, "") << "folded, the findings are not read";
    EXPECT_TRUE(folded.pressable);
    EXPECT_EQ(AccessibleStateNames(folded.states),
              (std::vector<std::string>{"showing", "focusable", "expandable"}));
    const AccessibleNode listed = DescribeFindingsStrip(findings, true);
    EXPECT_EQ(listed.name, "2 findings (click to fold)") << "the first line as shown, not the list";
    // Listed, the findings are read as the description, joined by "\n".
    EXPECT_EQ(listed.description, "f.qvs:2: warning: a\nf.qvs:5: warning: b");
    EXPECT_EQ(AccessibleStateNames(listed.states),
              (std::vector<std::string>{"showing", "focusable", "expandable", "expanded"}));
    EXPECT_EQ(DescribeFindingsStrip({"x.qvs:1: warning: c"}, false).name, "1 finding (click to list)");

    // The status text is taken as the name unchanged.
    const AccessibleNode status = DescribeDesignStatus("Label1  a.qvs:9  10, 20  50 x 13");
    EXPECT_EQ(status.role, AccessibleRole::StatusBar);
    EXPECT_EQ(status.name, "Label1  a.qvs:9  10, 20  50 x 13");
    EXPECT_STREQ(AccessibleRoleName(status.role), "status bar");
}

}  // namespace
