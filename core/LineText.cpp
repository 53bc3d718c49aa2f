/*
 * Shared, reference-counted line text. One allocation holds a header with the count and size,
 * followed by the characters. Copies raise the count, and Release lowers it and frees the block at
 * zero. Keep trims in place only when no other line holds the block.
 */
#include "core/LineText.h"

#include <cstring>
#include <limits>
#include <new>
#include <ostream>
#include <stdexcept>

namespace qvlc::core {

LineText::LineText(std::string_view text) {
    if (text.empty()) return;
    if (text.size() > std::numeric_limits<uint32_t>::max()) throw std::length_error("line too long");
    void* memory = ::operator new(sizeof(Block) + text.size());
    // The count starts at one for this line; an empty text keeps a null block and allocates
    // nothing.
    block_ = new (memory) Block{{1}, static_cast<uint32_t>(text.size())};
    std::memcpy(Chars(), text.data(), text.size());
}

LineText& LineText::operator=(const LineText& other) noexcept {
    // Retaining before releasing keeps self-assignment from freeing the block it is about to
    // share.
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

void LineText::Keep(size_t from, size_t count) {
    const size_t n = size();
    if (from > n) from = n;
    if (count > n - from) count = n - from;
    if (count == n) return;
    if (count == 0) {
        Release();
    } else if (block_->refs.load(std::memory_order_acquire) == 1) {
        // Only this line holds the block, so the text can shrink in place; when it is shared, the
        // else branch builds a new text and the sharers keep theirs.
        std::memmove(Chars(), Chars() + from, count);
        block_->size = static_cast<uint32_t>(count);
    } else {
        *this = LineText(view().substr(from, count));
    }
}

void LineText::Release() noexcept {
    // The last holder to drop its count destroys the header and frees the single allocation.
    if (block_ && block_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        block_->~Block();
        ::operator delete(block_);
    }
    block_ = nullptr;
}

std::ostream& operator<<(std::ostream& out, const LineText& text) { return out << text.view(); }

}  // namespace qvlc::core
