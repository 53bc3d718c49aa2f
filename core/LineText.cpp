#include "core/LineText.h"

#include <ostream>

namespace MainCore12 {

namespace {
const std::string emptyText;
}  // namespace

LineText::LineText(std::string text) {
    if (!text.empty()) block_ = new Block{{1}, std::move(text)};
}

LineText& LineText::operator=(const LineText& other) noexcept {
    other.Retain();
    Release();
    block_ = other.block_;
    return *this;
}

LineText& LineText::operator=(LineText&& other) noexcept {
    if (this != &other) {
        Release();
        block_ = other.block_;
        other.block_ = nullptr;
    }
    return *this;
}

const std::string& LineText::str() const noexcept { return block_ ? block_->text : emptyText; }

std::string& LineText::Edit() {
    if (!block_) {
        block_ = new Block{{1}, {}};
    } else if (block_->refs.load(std::memory_order_acquire) > 1) {
        Block* own = new Block{{1}, block_->text};
        Release();
        block_ = own;
    }
    return block_->text;
}

void LineText::Release() noexcept {
    if (block_ && block_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete block_;
    block_ = nullptr;
}

std::ostream& operator<<(std::ostream& out, const LineText& text) { return out << text.str(); }

}  // namespace MainCore12
