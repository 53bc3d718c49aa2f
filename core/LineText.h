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

namespace MainCore12 {

class LineText {
public:
    static constexpr size_t npos = std::string::npos;

    LineText() noexcept = default;
    LineText(std::string text);
    LineText(const char* text) : LineText(std::string(text)) {}
    LineText(std::string_view text) : LineText(std::string(text)) {}
    LineText(const LineText& other) noexcept : block_(other.block_) { Retain(); }
    LineText(LineText&& other) noexcept : block_(other.block_) { other.block_ = nullptr; }
    LineText& operator=(const LineText& other) noexcept;
    LineText& operator=(LineText&& other) noexcept;
    ~LineText() { Release(); }

    const std::string& str() const noexcept;
    operator const std::string&() const noexcept { return str(); }
    operator std::string_view() const noexcept { return str(); }
    // The text to change in place: the line's own copy once another line shares it.
    std::string& Edit();

    // What the stages read of a text, as std::string has it.
    size_t size() const noexcept { return str().size(); }
    bool empty() const noexcept { return str().empty(); }
    const char* c_str() const noexcept { return str().c_str(); }
    char operator[](size_t i) const noexcept { return str()[i]; }
    char back() const noexcept { return str().back(); }
    size_t find(char c, size_t from = 0) const noexcept { return str().find(c, from); }
    size_t find(std::string_view s, size_t from = 0) const noexcept { return str().find(s, from); }
    std::string substr(size_t from = 0, size_t count = npos) const { return str().substr(from, count); }
    void resize(size_t count) { Edit().resize(count); }

    friend bool operator==(const LineText& a, const LineText& b) noexcept {
        return a.block_ == b.block_ || a.str() == b.str();
    }
    friend bool operator==(const LineText& a, const std::string& b) noexcept { return a.str() == b; }
    friend bool operator==(const LineText& a, std::string_view b) noexcept { return a.str() == b; }
    friend bool operator==(const LineText& a, const char* b) noexcept { return a.str() == b; }
    friend std::string operator+(const std::string& a, const LineText& b) { return a + b.str(); }
    friend std::string operator+(std::string&& a, const LineText& b) { return std::move(a) + b.str(); }
    friend std::string operator+(const LineText& a, const std::string& b) { return a.str() + b; }
    friend std::string operator+(const char* a, const LineText& b) { return a + b.str(); }
    friend std::string operator+(const LineText& a, const char* b) { return a.str() + b; }
    friend std::ostream& operator<<(std::ostream& out, const LineText& text);

private:
    struct Block {
        std::atomic<uint32_t> refs;  // lines sharing this text
        std::string text;
    };
    void Retain() const noexcept {
        if (block_) block_->refs.fetch_add(1, std::memory_order_relaxed);
    }
    void Release() noexcept;

    Block* block_ = nullptr;  // null for the empty text
};

}  // namespace MainCore12
