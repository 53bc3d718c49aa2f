#pragma once
// Filling a multi-line EDIT control with a long text without holding up the window. The control
// lays out every line it is given before it paints (under Wine, tens of microseconds a line: a
// 40,000-line file took seconds), so the text goes in a part at a time: the first part at once,
// the next ones on a timer of the control, between which the window paints and answers input.
// The user's place (selection and first shown line) stays where it was while parts are added.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>

namespace qvlc::platform::win32 {

class MemoFill {
public:
    // The timer of the edit control that adds the next part.
    static constexpr UINT_PTR kTimerId = 0x5156;
    // Characters per part: a part takes a few tens of milliseconds under Wine.
    static constexpr size_t kPartSize = 64 * 1024;

    // Replaces the control's text by text (lines joined by CR LF); what does not go in at once
    // follows on the control's timer.
    void Start(HWND edit, std::wstring text);
    // The control's WM_TIMER: true when it was the fill's timer (the next part went in).
    bool OnTimer(HWND edit, WPARAM id);
    // Whether parts are still to come.
    bool Pending() const { return next_ < text_.size(); }
    void Stop(HWND edit);

private:
    // The end of the part starting at from: after a line break near kPartSize, or the text's end.
    size_t PartEnd(size_t from) const;
    void Append(HWND edit);

    std::wstring text_;  // the whole text being filled in
    size_t next_ = 0;    // where the part not yet in the control starts
};

}  // namespace qvlc::platform::win32
