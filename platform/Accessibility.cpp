/*
 * Builds accessibility descriptions of a form and its controls, and works out keyboard focus order
 * for them. DescribeWindow turns a form into a frame node whose children come in reading order,
 * each with role, name, description, place in the client area and state bits; the banner, findings
 * strip and design status get nodes of their own. Tab order, focus steps with or without the
 * findings strip, and label accelerators all walk that same reading order. They accept only
 * visible windowed controls with a tab stop. Names fall back from an explicit accessible name to a
 * label's caption or a form's text, and finally to the control's name.
 */
#include "platform/Accessibility.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "platform/Dialogs.h"
#include "platform/Unicode.h"

namespace qvlc::platform {

namespace {

struct Place {
    int left = 0, top = 0, width = 0, height = 0;
};

// Where a child of the form lies in its client area: the content scrolls, aligned children
// stay where the client area is.
// Scripts may place controls at the ends of the integer range: sums are taken in 64 bits.
int Clamped(long long value) { return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX)); }

// Only unaligned controls move with the scroll: Left 10 with scrollX 30 gives -20, while an
// aligned control keeps Left 10.
Place PlaceOf(const TControl& control, int scrollX, int scrollY) {
    const bool scrolls = control.Align() == TAlign::alNone;
    return {Clamped(static_cast<long long>(control.Left()) - (scrolls ? scrollX : 0)),
            Clamped(static_cast<long long>(control.Top()) - (scrolls ? scrollY : 0)), control.Width(), control.Height()};
}

// The far edges are summed in 64 bits, so a control at INT_MAX with width 10 does not wrap around
// and seem to fit.
bool Inside(const Place& inner, const Place& outer) {
    using Wide = long long;
    return inner.left >= outer.left && inner.top >= outer.top &&
           Wide{inner.left} + inner.width <= Wide{outer.left} + outer.width &&
           Wide{inner.top} + inner.height <= Wide{outer.top} + outer.height;
}

// The form's children as they are read: top to bottom, left to right, the stacking order
// deciding between controls at one place.
std::vector<const TControl*> ReadingOrder(const TForm& form) {
    std::vector<const TControl*> order(form.Controls().begin(), form.Controls().end());
    // stable_sort keeps the order of Controls() for equal (Top, Left) pairs, which is how stacking
    // order breaks ties.
    std::stable_sort(order.begin(), order.end(), [](const TControl* a, const TControl* b) {
        return std::pair(a->Top(), a->Left()) < std::pair(b->Top(), b->Left());
    });
    return order;
}

// A windowless control lies below its windowed siblings: one that covers it all hides it.
bool Covered(const TForm& form, const TControl& control) {
    // A windowed control is never reported covered; a windowless one is covered only when a
    // visible windowed sibling fully contains it, with both places compared unscrolled.
    if (control.IsWindowed()) return false;
    const Place place = PlaceOf(control, 0, 0);
    return std::any_of(form.Controls().begin(), form.Controls().end(), [&](const TControl* other) {
        return other != &control && other->IsWindowed() && other->Visible() && Inside(place, PlaceOf(*other, 0, 0));
    });
}

// Line breaks (CR LF, a lone CR or LF) as one character each.
std::string BreaksAs(std::string_view text, std::string_view with) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') {
            out += text[i];
            continue;
        }
        // A CR LF pair is consumed as one break, so "a\r\nb" with " " gives "a b", while "a\r\r"
        // gives two replacements.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        out += with;
    }
    return out;
}

bool Focusable(const TControl& control) {
    // Focusable also confirms that the control is a TWinControl, which TabOrder and NextFocus rely
    // on for their casts.
    const auto* windowed = dynamic_cast<const TWinControl*>(&control);
    return windowed && windowed->TabStop() && windowed->Visible();
}

AccessibleRole RoleOf(const TControl& control) {
    // The checks run in order: a form wins over everything, then a memo, then any windowed control
    // with a press handler; everything else reads as a label.
    if (dynamic_cast<const TForm*>(&control)) return AccessibleRole::Frame;
    if (dynamic_cast<const TMemo*>(&control)) return AccessibleRole::Text;
    if (const auto* windowed = dynamic_cast<const TWinControl*>(&control); windowed && windowed->OnPress)
        return AccessibleRole::PushButton;
    return AccessibleRole::Label;
}

AccessibleNode DescribeChild(const TForm& form, const TControl& control, const TWinControl* focused, int scrollX,
                             int scrollY) {
    AccessibleNode node;
    node.control = &control;
    node.role = RoleOf(control);
    node.name = AccessibleNameOf(control);
    node.description = AccessibleDescriptionOf(control);
    const Place place = PlaceOf(control, scrollX, scrollY);
    node.left = place.left;
    node.top = place.top;
    node.width = place.width;
    node.height = place.height;
    // Showing needs the control's own Visible flag and no windowed sibling hiding it.
    if (control.Visible() && !Covered(form, control)) node.states |= kStateShowing;
    if (Focusable(control)) node.states |= kStateFocusable;
    if (focused == &control) node.states |= kStateFocused;
    // Only memos get the Text role, so only they are marked editable and multi-line.
    if (node.role == AccessibleRole::Text) node.states |= kStateEditable | kStateMultiLine;
    const auto* windowed = dynamic_cast<const TWinControl*>(&control);
    node.pressable = windowed && windowed->OnPress;
    return node;
}

// ASCII and Latin-1 letters in lower case; other characters stay.
char16_t FoldCase(char16_t c) {
    // Upper case ASCII and Latin-1 capitals move up by 0x20, except 0xD7, so 'A' (0x41) becomes
    // 0x61; this lets accelerators match either case.
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return static_cast<char16_t>(c + 0x20);
    return c;
}

}  // namespace

const TForm* FormOf(const TControl& control) {
    const TControl* top = &control;
    while (top->Parent()) top = top->Parent();
    return dynamic_cast<const TForm*>(top);
}

std::string AccessibleNameOf(const TControl& control) {
    // An explicit accessible name always wins; label captions and form texts have their line
    // breaks flattened to spaces.
    if (!control.AccessibleName().empty()) return control.AccessibleName();
    if (const auto* label = dynamic_cast<const TLabel*>(&control)) return BreaksAs(label->DisplayCaption(), " ");
    if (dynamic_cast<const TForm*>(&control)) return BreaksAs(control.Text(), " ");
    return control.Name();
}

std::string AccessibleDescriptionOf(const TControl& control) {
    // Empty unless ShowHint is set; line breaks in the hint are normalised to single newlines.
    return control.ShowHint() ? BreaksAs(control.Hint(), "\n") : std::string();
}

AccessibleNode DescribeWindow(const TForm& form, const TWinControl* focused, int scrollX, int scrollY) {
    AccessibleNode frame;
    frame.control = &form;
    frame.role = AccessibleRole::Frame;
    frame.name = AccessibleNameOf(form);
    frame.description = AccessibleDescriptionOf(form);
    // The frame sits at the origin with the client size, matching child places that are measured
    // in client coordinates.
    frame.width = form.ClientWidth();
    frame.height = form.ClientHeight();
    frame.states = form.Visible() ? unsigned{kStateShowing} : 0u;
    for (const TControl* child : ReadingOrder(form))
        frame.children.push_back(DescribeChild(form, *child, focused, scrollX, scrollY));
    return frame;
}

AccessibleNode DescribeBanner(const std::string& text) {
    AccessibleNode node;
    node.role = AccessibleRole::Alert;
    node.name = BreaksAs(text, " ");
    node.states = kStateShowing;
    return node;
}

AccessibleNode DescribeFindingsStrip(const std::vector<std::string>& findings, bool listed) {
    AccessibleNode node;
    node.role = AccessibleRole::PushButton;
    const std::string shown = FindingsStripText(findings, listed);
    // The name is the strip text up to its first newline, or the whole text when it has none.
    node.name = shown.substr(0, shown.find('\n'));
    if (listed)
        for (const std::string& line : findings) node.description += (node.description.empty() ? "" : "\n") + line;
    node.states = kStateShowing | kStateFocusable | kStateExpandable | (listed ? unsigned{kStateExpanded} : 0u);
    node.pressable = true;
    return node;
}

AccessibleNode DescribeDesignStatus(const std::string& status) {
    AccessibleNode node;
    node.role = AccessibleRole::StatusBar;
    node.name = status;
    node.states = kStateShowing;
    return node;
}

const char* AccessibleRoleName(AccessibleRole role) {
    switch (role) {
        case AccessibleRole::Frame: return "frame";
        case AccessibleRole::Label: return "label";
        case AccessibleRole::Text: return "text";
        case AccessibleRole::PushButton: return "push button";
        case AccessibleRole::Alert: return "alert";
        case AccessibleRole::StatusBar: return "status bar";
    }
    // Reached only for a value outside the listed roles.
    return "";
}

std::vector<std::string> AccessibleStateNames(unsigned states) {
    static constexpr std::pair<unsigned, const char*> kNames[] = {
        {kStateShowing, "showing"},   {kStateFocusable, "focusable"}, {kStateFocused, "focused"},
        {kStateEditable, "editable"}, {kStateMultiLine, "multi-line"}, {kStateExpandable, "expandable"},
        {kStateExpanded, "expanded"}, {kStateSelected, "selected"},
    };
    std::vector<std::string> names;
    for (const auto& [bit, name] : kNames)
        if (states & bit) names.emplace_back(name);
    return names;
}

std::vector<std::string> AccessibleActionNames(const AccessibleNode& node) {
    if (node.pressable) return {"press"};
    return {};
}

std::vector<TWinControl*> TabOrder(const TForm& form) {
    std::vector<TWinControl*> order;
    for (const TControl* child : ReadingOrder(form))
        if (Focusable(*child)) order.push_back(const_cast<TWinControl*>(static_cast<const TWinControl*>(child)));
    return order;
}

TWinControl* InitialFocus(const TForm& form) {
    const std::vector<TWinControl*> order = TabOrder(form);
    return order.empty() ? nullptr : order.front();
}

TWinControl* NextFocus(const TForm& form, const TControl* from, bool forward) {
    const std::vector<const TControl*> order = ReadingOrder(form);
    const auto n = static_cast<long long>(order.size());
    const auto at = std::find(order.begin(), order.end(), from);
    // From nothing, Tab starts before the first control and Shift+Tab after the last.
    long long i = at == order.end() ? (forward ? -1 : n) : at - order.begin();
    for (long long step = 0; step < n; ++step) {
        // The double modulo keeps the index in [0, n): with n = 3, stepping back from 0 gives (-1
        // % 3 + 3) % 3 = 2. Each control is tried at most once, so the result is null when none is
        // focusable, and it can be `from` itself when that is the only one.
        i = ((forward ? i + 1 : i - 1) % n + n) % n;
        if (Focusable(*order[static_cast<size_t>(i)]))
            return const_cast<TWinControl*>(static_cast<const TWinControl*>(order[static_cast<size_t>(i)]));
    }
    return nullptr;
}

FocusStep NextFocusWithStrip(const TForm& form, const TControl* from, bool fromStrip, bool forward) {
    const std::vector<TWinControl*> order = TabOrder(form);
    // Leaving the strip goes to the first tab stop forward or the last backward; with no tab stops
    // the result is null with the flag set.
    if (fromStrip) return {order.empty() ? nullptr : forward ? order.front() : order.back(), order.empty()};
    const auto at = std::find(order.begin(), order.end(), from);
    // Focus passes to the strip, returned as {null, true}, when Tab moves past the last tab stop
    // or Shift+Tab moves before the first. An unknown starting control also passes there going
    // forward. For example, order [a, b] from b forward gives {null, true}.
    if (at == order.end() ? forward : (forward ? at + 1 == order.end() : at == order.begin())) return {nullptr, true};
    return {NextFocus(form, from, forward), false};
}

TWinControl* AcceleratorTarget(const TForm& form, char16_t key) {
    for (const TControl* child : ReadingOrder(form)) {
        const auto* label = dynamic_cast<const TLabel*>(child);
        if (!label || !label->Visible()) continue;
        const std::u16string mark = ScriptBytesToUtf16(label->AccelChar());
        // The accelerator must convert to exactly one UTF-16 unit. Focus then goes to the next
        // focusable control after the label, wrapping to the start of the form.
        if (mark.size() == 1 && FoldCase(mark[0]) == FoldCase(key)) return NextFocus(form, label, true);
    }
    return nullptr;
}

}  // namespace qvlc::platform
