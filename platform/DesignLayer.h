#pragma once
// The design layer as the backends see it: a client that is told of the pointer and the keys
// over a form and says what to draw above it. The decisions are the client's; a backend only
// translates its toolkit's events into these and paints the picture.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qvlc::platform {

struct DesignRect {
    int left = 0, top = 0, width = 0, height = 0;
    bool Contains(int x, int y) const { return x >= left && y >= top && x < left + width && y < top + height; }
    bool operator==(const DesignRect&) const = default;
};

enum class DesignPointer { Press, Move, Release, DoubleClick };
struct DesignPointerEvent {
    DesignPointer action = DesignPointer::Press;
    int x = 0, y = 0;  // client coordinates of the form
};

enum class DesignKey { Left, Right, Up, Down, Tab, F2, Insert, Enter, Escape, Backspace, Undo, Redo, Save, Text };
struct DesignKeyEvent {
    DesignKey key = DesignKey::Text;
    bool shift = false;
    std::string text;  // the typed text, for DesignKey::Text
};

// What the backend draws over the window.
struct DesignPicture {
    std::optional<DesignRect> outline;               // the selection's bounds (moved along while dragging)
    std::vector<std::pair<int, DesignRect>> handles;  // by handle number: 0 top-left, 1 top, 2 top-right, 3 right,
                                                      // 4 bottom-right, 5 bottom, 6 bottom-left, 7 left
    std::string status;                              // the status strip's text
    std::string selected;                            // the selected object's name ("" for none)
    std::optional<std::string> editing;              // a caption being typed, shown in place over the outline
};

class DesignLayerClient {
public:
    virtual ~DesignLayerClient() = default;
    virtual void Pointer(const DesignPointerEvent& event) = 0;
    virtual void Key(const DesignKeyEvent& event) = 0;
    virtual DesignPicture Picture() const = 0;
};

}  // namespace qvlc::platform
