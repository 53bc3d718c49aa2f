#pragma once
// The memos' hold while a form is first shown, for both backends: memos take their text once the
// form's window is mapped. Filling an edit control line by line costs as much as the rest of the
// form, and nothing is painted before the message loop runs, so the first frame shows the same text.
#include <algorithm>
#include <utility>
#include <vector>

namespace qvlc::platform {

// Memo is a backend's memo peer, with FillText(): shows the model's lines unless they are shown.
template <class Memo> class MemoHold {
public:
    // Whether a memo's new text waits now.
    bool Holds() const { return holding_; }
    // A memo's text waits for the end of the hold (once, however often it is held).
    void Hold(Memo* memo) {
        if (std::find(held_.begin(), held_.end(), memo) == held_.end()) held_.push_back(memo);
    }
    // A memo goes away before its text was shown.
    void Forget(Memo* memo) { std::erase(held_, memo); }
    // Runs show() with the texts held, then fills every held memo, in the order they were held,
    // and also when show() throws.
    template <class Show> void WhileShowing(Show&& show) {
        holding_ = true;
        try {
            show();
        } catch (...) {
            Release();
            throw;
        }
        Release();
    }

private:
    void Release() {
        holding_ = false;
        const std::vector<Memo*> memos = std::exchange(held_, {});
        for (Memo* memo : memos) memo->FillText();
    }
    bool holding_ = false;
    std::vector<Memo*> held_;
};

}  // namespace qvlc::platform
