#pragma once
// What the design layer does with the pointer and the keys, decided once for every backend: a
// click selects the object under the pointer, a drag moves it, a handle resizes it, arrow keys
// nudge it, Tab cycles the selection, F2 edits a label's caption, Insert adds a label, Ctrl+Z and
// Ctrl+Shift+Z undo and redo, Ctrl+S saves. A backend forwards its events in the form's client
// coordinates and draws what View() gives; it decides nothing.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "design/DesignDocument.h"
#include "platform/DesignLayer.h"

namespace qvlc::design {

using Rect = platform::DesignRect;
using PointerAction = platform::DesignPointer;
using PointerEvent = platform::DesignPointerEvent;
using platform::DesignKey;
using KeyEvent = platform::DesignKeyEvent;
using DesignView = platform::DesignPicture;

class DesignController {
public:
    explicit DesignController(DesignDocument& document);

    // Each answers whether the window must be rebuilt (the document ran again).
    bool Pointer(const PointerEvent& event);
    bool Key(const KeyEvent& event);

    const std::string& Selected() const { return selected_; }
    // Selects an object with a block by name (any letter case), as a click on it does; false
    // when there is none of that name.
    bool Select(const std::string& object);
    // Why the last step was refused; "" after a step that was done.
    const std::string& Message() const { return message_; }
    DesignView View() const;

    static constexpr int kHandleSize = 7;
    static constexpr int kBigNudge = 8;

private:
    struct Drag {
        int x = 0, y = 0;    // where the press was
        int dx = 0, dy = 0;  // how far the pointer is from it
        int handle = -1;     // the handle pressed; -1: the object's body (a move)
    };

    std::string ObjectAt(int x, int y) const;
    std::optional<Rect> BoundsOf(const std::string& object) const;
    bool IsForm(const std::string& object) const;
    std::vector<std::pair<int, Rect>> HandlesOf(const std::string& object) const;
    static std::vector<std::pair<int, Rect>> HandlesAround(const Rect& r, bool form);
    int HandleAt(int x, int y) const;
    bool Step(const std::function<void()>& edit);
    bool FinishDrag(int x, int y);
    bool KeyWhileEditing(const KeyEvent& event);

    DesignDocument& document_;
    std::string selected_;
    std::optional<Drag> drag_;
    std::optional<std::string> editing_;
    std::string message_;  // the last refusal, shown until the next step
};

}  // namespace qvlc::design
