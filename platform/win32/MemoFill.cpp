#include "platform/win32/MemoFill.h"

#include <utility>

namespace qvlc::platform::win32 {

size_t MemoFill::PartEnd(size_t from) const {
    if (text_.size() - from <= kPartSize) return text_.size();
    // A part ends after a CR LF, so no line is laid out in two halves.
    const size_t brk = text_.find(L"\r\n", from + kPartSize);
    return brk == std::wstring::npos ? text_.size() : brk + 2;
}

void MemoFill::Start(HWND edit, std::wstring text) {
    Stop(edit);
    text_ = std::move(text);
    const size_t end = PartEnd(0);
    if (end == text_.size()) {
        SetWindowTextW(edit, text_.c_str());
        Stop(edit);
        return;
    }
    SetWindowTextW(edit, text_.substr(0, end).c_str());
    next_ = end;
    SetTimer(edit, kTimerId, 0, nullptr);
}

void MemoFill::Stop(HWND edit) {
    if (edit) KillTimer(edit, kTimerId);
    text_.clear();
    text_.shrink_to_fit();
    next_ = 0;
}

bool MemoFill::OnTimer(HWND edit, WPARAM id) {
    if (id != kTimerId) return false;
    if (Pending()) Append(edit);
    if (!Pending()) Stop(edit);
    return true;
}

// The part goes in at the end of what the control holds (which the user may have edited); the
// control then shows its caret at the end, so the selection and the first shown line are put
// back, without a repaint in between.
void MemoFill::Append(HWND edit) {
    const size_t end = PartEnd(next_);
    const std::wstring part = text_.substr(next_, end - next_);
    next_ = end;
    DWORD selStart = 0, selEnd = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&selStart), reinterpret_cast<LPARAM>(&selEnd));
    const auto firstLine = SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0);
    const int horizontal = GetScrollPos(edit, SB_HORZ);
    SendMessageW(edit, WM_SETREDRAW, FALSE, 0);
    const int length = GetWindowTextLengthW(edit);
    SendMessageW(edit, EM_SETSEL, length, length);
    SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(part.c_str()));
    SendMessageW(edit, EM_SETSEL, selStart, selEnd);
    SendMessageW(edit, EM_SCROLLCARET, 0, 0);
    const auto nowFirst = SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0);
    if (nowFirst != firstLine) SendMessageW(edit, EM_LINESCROLL, 0, firstLine - nowFirst);
    if (GetScrollPos(edit, SB_HORZ) != horizontal && horizontal == 0)
        SendMessageW(edit, WM_HSCROLL, SB_LEFT, 0);
    SendMessageW(edit, WM_SETREDRAW, TRUE, 0);
    RedrawWindow(edit, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE);
}

}  // namespace qvlc::platform::win32
