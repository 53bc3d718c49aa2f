/*
 * Turns the backend's pointer and key events into selection changes, a drag in progress, a caption
 * being typed, and edits of the DesignDocument. selected_ names the chosen object in the
 * document's own spelling. drag_ lives from a press to its release or a double-click. editing_,
 * while set, sends every key to KeyWhileEditing. Each document edit goes through Step, which turns
 * a refusal into message_ and returns true only when the edit went through. View() reads this
 * state without changing it: the outline follows a drag in progress, the handles sit around that
 * outline, and the status line shows a refusal, a hint or the object's place.
 */
#include "design/DesignController.h"

#include <algorithm>

#include "platform/Controls.h"
#include "platform/Errors.h"
#include "platform/Text.h"

namespace qvlc::design {

namespace {

// The edges each handle moves, by handle number.
constexpr Handle kHandleEdges[8] = {
    {true, true, false, false},  {false, true, false, false}, {false, true, true, false},  {false, false, true, false},
    {false, false, true, true},  {false, false, false, true}, {true, false, false, true},  {true, false, false, false},
};

// A handle's centre on the rectangle, by handle number.
std::pair<int, int> HandleCentre(const Rect& r, int handle) {
    // Handles are numbered clockwise from the top-left corner: 0 top-left, 1 top middle, 2
    // top-right, 3 right middle, 4 bottom-right, 5 bottom middle, 6 bottom-left, 7 left middle;
    // column and row pick one of three x and y positions.
    const int xs[3] = {r.left, r.left + r.width / 2, r.left + r.width};
    const int ys[3] = {r.top, r.top + r.height / 2, r.top + r.height};
    constexpr int column[8] = {0, 1, 2, 2, 2, 1, 0, 0};
    constexpr int row[8] = {0, 0, 0, 1, 2, 2, 2, 1};
    return {xs[column[handle]], ys[row[handle]]};
}

// The rectangle after a drag of the handle (or of the body, handle -1) by (dx, dy).
Rect Dragged(Rect r, int handle, int dx, int dy) {
    if (handle < 0) return {r.left + dx, r.top + dy, r.width, r.height};
    const Handle& e = kHandleEdges[handle];
    // A moved left or top edge shifts the origin and shrinks the size by the same amount, so the
    // opposite edge stays put: handle 0 dragged by (10, 5) turns {0, 0, 100, 50} into {10, 5, 90,
    // 45}.
    if (e.left) r.left += dx, r.width -= dx;
    if (e.right) r.width += dx;
    if (e.top) r.top += dy, r.height -= dy;
    if (e.bottom) r.height += dy;
    // Sizes are clamped to 1 as DesignDocument::Resize clamps them, so the outline during a drag
    // matches what the release writes; a left edge dragged past the right one still moves while
    // the width stays 1.
    r.width = std::max(1, r.width);
    r.height = std::max(1, r.height);
    return r;
}

}  // namespace

DesignController::DesignController(DesignDocument& document) : document_(document) {}

bool DesignController::IsForm(const std::string& object) const {
    // The form is recognised by its name in any letter case; with no host form, nothing is the
    // form.
    const platform::TForm* form = document_.Session().hostForm.get();
    return form && platform::SameText(object, form->Name());
}

std::optional<Rect> DesignController::BoundsOf(const std::string& object) const {
    const platform::TControl* c = document_.Find(object);
    if (!c) return std::nullopt;
    // The form's bounds are its client area at 0, 0, the space events arrive in; other controls
    // use their own position and size.
    if (const auto* form = dynamic_cast<const platform::TForm*>(c)) return Rect{0, 0, form->ClientWidth(), form->ClientHeight()};
    return Rect{c->Left(), c->Top(), c->Width(), c->Height()};
}

// The windowed memo lies over the labels; of the labels the one made last is on top; the form
// is under everything.
std::string DesignController::ObjectAt(int x, int y) const {
    // EditableObjects lists the form first, then the controls in the form's order, so a later hit
    // overwrites an earlier one of the same class; objects without a block are never candidates.
    const std::vector<std::string> objects = document_.EditableObjects();
    std::string form, memo, label;
    for (const std::string& name : objects) {
        const platform::TControl* c = document_.Find(name);
        const std::optional<Rect> r = BoundsOf(name);
        if (!c || !r || !r->Contains(x, y)) continue;
        // The form counts even when hidden, while hidden controls are skipped.
        if (IsForm(name)) form = name;
        else if (!c->Visible()) continue;
        else if (dynamic_cast<const platform::TMemo*>(c)) memo = name;
        else label = name;
    }
    // A point on no object, or outside the form, gives "", which selects nothing.
    return !memo.empty() ? memo : !label.empty() ? label : form;
}

std::vector<std::pair<int, Rect>> DesignController::HandlesOf(const std::string& object) const {
    const std::optional<Rect> r = BoundsOf(object);
    return r ? HandlesAround(*r, IsForm(object)) : std::vector<std::pair<int, Rect>>{};
}

std::vector<std::pair<int, Rect>> DesignController::HandlesAround(const Rect& r, bool form) {
    std::vector<std::pair<int, Rect>> handles;
    for (int h = 0; h < 8; ++h) {
        // A form keeps only handles 3, 4 and 5, which move its right and bottom edges; its
        // top-left stays at the client origin.
        if (form && (h < 3 || h > 5)) continue;
        const auto [cx, cy] = HandleCentre(r, h);
        // Each handle is a kHandleSize square centred on its point: with size 7, a centre at (100,
        // 50) gives {97, 47, 7, 7}.
        handles.push_back({h, Rect{cx - kHandleSize / 2, cy - kHandleSize / 2, kHandleSize, kHandleSize}});
    }
    return handles;
}

int DesignController::HandleAt(int x, int y) const {
    if (selected_.empty()) return -1;
    // Only the selected object's handles are hit-tested, and the first hit in handle order wins.
    for (const auto& [h, r] : HandlesOf(selected_))
        if (r.Contains(x, y)) return h;
    return -1;
}

bool DesignController::Step(const std::function<void()>& edit) {
    // RefusedEdit and platform exceptions become message_ and a false result; any other exception
    // passes to the caller.
    try {
        edit();
        // A done step clears the previous refusal, so the status line goes back to the object's
        // place.
        message_.clear();
        return true;
    } catch (const RefusedEdit& e) {
        message_ = e.what();
    } catch (const platform::Exception& e) {
        message_ = e.Message();
    }
    return false;
}

bool DesignController::Select(const std::string& object) {
    for (const std::string& name : document_.EditableObjects())
        if (platform::SameText(name, object)) {
            editing_.reset();
            drag_.reset();
            selected_ = name;
            return true;
        }
    return false;
}

bool DesignController::Pointer(const PointerEvent& event) {
    switch (event.action) {
        case PointerAction::Press: {
            // A press abandons a caption being typed without writing it.
            editing_.reset();
            const int handle = HandleAt(event.x, event.y);
            // A handle of the selected object takes precedence over any object below it; otherwise
            // the press reselects, possibly to nothing.
            if (handle < 0) selected_ = ObjectAt(event.x, event.y);
            // Every press starts a drag, even on empty space; handle -1 marks a body drag.
            drag_ = Drag{event.x, event.y, 0, 0, handle};
            return false;
        }
        case PointerAction::Move:
            // Moves only update the preview offsets read by View(); the document is untouched
            // until release.
            if (drag_) drag_->dx = event.x - drag_->x, drag_->dy = event.y - drag_->y;
            return false;
        case PointerAction::Release: return FinishDrag(event.x, event.y);
        case PointerAction::DoubleClick:
            // The presses of a double-click left a drag, dropped here; F2 then opens the caption
            // editor if the object is a label.
            drag_.reset();
            selected_ = ObjectAt(event.x, event.y);
            return Key({DesignKey::F2, false, {}});
    }
    return false;
}

bool DesignController::FinishDrag(int x, int y) {
    if (!drag_) return false;
    // The drag is copied and cleared before the edit, so it ends whether the edit is done or
    // refused.
    const Drag drag = *drag_;
    drag_.reset();
    // The offset comes from the release point, not from the last Move.
    const int dx = x - drag.x, dy = y - drag.y;
    // A click without movement makes no edit.
    if (selected_.empty() || (dx == 0 && dy == 0)) return false;
    // Handles resize the form too; only its body does not move.
    if (drag.handle >= 0) return Step([&] { document_.Resize(selected_, kHandleEdges[drag.handle], dx, dy); });
    if (IsForm(selected_)) return false;  // the window itself moves by its title bar
    return Step([&] { document_.Move(selected_, dx, dy); });
}

bool DesignController::KeyWhileEditing(const KeyEvent& event) {
    // This refers into editing_ and is valid only while editing_ holds a value, which Key checks
    // before calling.
    std::string& text = *editing_;
    switch (event.key) {
        case DesignKey::Text: text += event.text; return false;
        case DesignKey::Backspace:
            // One character, not one byte, of UTF-8 text.
            while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) text.pop_back();
            // For "é", the bytes C3 A9: A9 is a continuation byte (10xxxxxx) removed by the loop,
            // and C3 is removed here.
            if (!text.empty()) text.pop_back();
            return false;
        case DesignKey::Escape: editing_.reset(); return false;
        case DesignKey::Enter: {
            // The caption is copied because text refers into editing_, which the reset destroys
            // before the edit runs.
            const std::string caption = text;
            editing_.reset();
            // On a refusal the typed text is gone, since editing_ is already cleared.
            return Step([&] { document_.SetProperty(selected_, "title", caption); });
        }
        default: return false;
    }
}

bool DesignController::Key(const KeyEvent& event) {
    if (editing_) return KeyWhileEditing(event);
    // Shift makes arrow nudges kBigNudge (8) pixels instead of 1.
    const int step = event.shift ? kBigNudge : 1;
    const auto nudge = [&](int dx, int dy) {
        // With nothing selected an arrow key does nothing and returns false.
        return !selected_.empty() && Step([&] { document_.Move(selected_, dx, dy); });
    };
    switch (event.key) {
        case DesignKey::Left: return nudge(-step, 0);
        case DesignKey::Right: return nudge(step, 0);
        case DesignKey::Up: return nudge(0, -step);
        case DesignKey::Down: return nudge(0, step);
        case DesignKey::Tab: {
            const std::vector<std::string> objects = document_.EditableObjects();
            if (objects.empty()) return false;
            auto at = std::find_if(objects.begin(), objects.end(),
                                   [&](const std::string& o) { return platform::SameText(o, selected_); });
            // Adding size - 1 is one step back modulo size: with three objects and the first
            // selected, Shift+Tab gives index 2. A selection not in the list starts at the first
            // object, or the last with Shift.
            size_t i = at == objects.end() ? (event.shift ? objects.size() - 1 : 0)
                                           : (static_cast<size_t>(at - objects.begin()) + (event.shift ? objects.size() - 1 : 1)) %
                                                 objects.size();
            selected_ = objects[i];
            return false;
        }
        case DesignKey::F2: {
            // Only labels have a caption to edit; the buffer starts from the current caption.
            const auto* label = dynamic_cast<const platform::TLabel*>(document_.Find(selected_));
            if (label) editing_ = label->Caption();
            return false;
        }
        case DesignKey::Insert: {
            std::string added;
            const bool done = Step([&] { added = document_.AddLabel(); });
            // The new label is selected only if the add went through.
            if (done) selected_ = added;
            return done;
        }
        case DesignKey::Undo: return Step([&] { document_.Undo(); });
        case DesignKey::Redo: return Step([&] { document_.Redo(); });
        case DesignKey::Save: {
            std::vector<std::string> reloaded;
            // Step's result is ignored. A refusal sets message_ and leaves reloaded empty. Files
            // read again from disk replace that message and make the answer true, since Save then
            // ran the document again.
            Step([&] { reloaded = document_.Save(); });
            if (!reloaded.empty()) message_ = "changed on disk meanwhile, read again and not overwritten: " + reloaded.front();
            return !reloaded.empty();
        }
        // Escape while typing a caption is handled by KeyWhileEditing, so here it only clears the
        // selection.
        case DesignKey::Escape: selected_.clear(); return false;
        default: return false;
    }
}

DesignView DesignController::View() const {
    DesignView view;
    view.editing = editing_;
    view.selected = selected_;
    if (!selected_.empty()) {
        view.outline = BoundsOf(selected_);
        const bool form = IsForm(selected_);
        // A body drag of the form shows no movement, matching FinishDrag, which does not move it.
        if (view.outline && drag_ && !(form && drag_->handle < 0))
            *view.outline = Dragged(*view.outline, drag_->handle, drag_->dx, drag_->dy);
        // The handles are placed around the dragged outline so they follow the pointer.
        if (view.outline) view.handles = HandlesAround(*view.outline, form);
    }
    // A refusal takes the status line first, then the hint for no selection, then the object's
    // name, block, position and size.
    if (!message_.empty()) {
        view.status = message_;
    } else if (selected_.empty()) {
        view.status = "Nothing selected: click an object or press Tab";
    } else {
        const ObjectPlace p = document_.Place(selected_);
        view.status = p.name + (p.block.empty() ? "" : "  " + p.block) + "  " + std::to_string(p.left) + ", " +
                      std::to_string(p.top) + "  " + std::to_string(p.width) + " x " + std::to_string(p.height);
    }
    // The modified mark is added whichever status was chosen.
    if (document_.Modified()) view.status += "  (modified)";
    return view;
}

}  // namespace qvlc::design
