#pragma once
// The text of a script line: immutable and shared between copies. The stages keep
// several lists of the same lines at once (the linked code, the native code, the
// working lists), so a copied line costs a pointer instead of its characters.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace qvlc::core {

class LineText {
public:
    static constexpr size_t npos = std::string_view::npos;

    LineText() noexcept = default;
    LineText(std::string_view text);
    LineText(const std::string& text) : LineText(std::string_view(text)) {}
    LineText(const char* text) : LineText(std::string_view(text)) {}
    LineText(const LineText& other) noexcept : block_(other.block_) { Retain(); }
    LineText(LineText&& other) noexcept : block_(other.block_) { other.block_ = nullptr; }
    LineText& operator=(const LineText& other) noexcept;
    LineText& operator=(LineText&& other) noexcept;
    ~LineText() { Release(); }

    std::string_view view() const noexcept { return block_ ? std::string_view(Chars(), block_->size) : std::string_view(); }
    operator std::string_view() const noexcept { return view(); }
    std::string str() const { return std::string(view()); }
    // Keeps `count` characters from `from` on, in place unless another line shares the text.
    void Keep(size_t from, size_t count = npos);

    // What the stages read of a text, as std::string has it.
    size_t size() const noexcept { return block_ ? block_->size : 0; }
    bool empty() const noexcept { return size() == 0; }
    // As with std::string, the position just past the end reads as '\0'.
    char operator[](size_t i) const noexcept { return i < size() ? Chars()[i] : '\0'; }
    // An empty text's last character reads as '\0', as one past its end does.
    char back() const noexcept { return empty() ? '\0' : Chars()[size() - 1]; }
    size_t find(char c, size_t from = 0) const noexcept { return view().find(c, from); }
    size_t find(std::string_view s, size_t from = 0) const noexcept { return view().find(s, from); }
    std::string substr(size_t from = 0, size_t count = npos) const { return std::string(view().substr(from, count)); }
    void resize(size_t count) { Keep(0, count); }

    friend bool operator==(const LineText& a, const LineText& b) noexcept {
        return a.block_ == b.block_ || a.view() == b.view();
    }
    friend bool operator==(const LineText& a, std::string_view b) noexcept { return a.view() == b; }
    friend bool operator==(const LineText& a, const std::string& b) noexcept { return a.view() == b; }
    friend bool operator==(const LineText& a, const char* b) noexcept { return a.view() == b; }
    friend std::string operator+(std::string a, const LineText& b) {
        a.append(b.view());
        return a;
    }
    friend std::string operator+(const char* a, const LineText& b) { return std::string(a) + b; }
    friend std::string operator+(const LineText& a, std::string_view b) {
        std::string out = a.str();
        out.append(b);
        return out;
    }
    friend std::string operator+(const LineText& a, const char* b) { return a + std::string_view(b); }
    friend std::ostream& operator<<(std::ostream& out, const LineText& text);

private:
    // One allocation: this header, then the characters.
    struct Block {
        std::atomic<uint32_t> refs;  // lines sharing this text
        uint32_t size;               // characters that follow
    };
    char* Chars() const noexcept { return reinterpret_cast<char*>(block_ + 1); }
    void Retain() const noexcept {
        if (block_) block_->refs.fetch_add(1, std::memory_order_relaxed);
    }
    void Release() noexcept;

    Block* block_ = nullptr;  // null for the empty text
};

}  // namespace qvlc::core
