#pragma once
// Texts are 8-bit strings with 1-based positions, as the script language counts them.
#include <string>
#include <string_view>

namespace qvlc::platform {

// The text from position p (1-based), n characters long. A start below 1 counts
// as 1 without reducing n; a start past the end or a negative n gives "".
inline std::string Copy(std::string_view s, long long p, long long n) {
    if (p < 1) p = 1;
    if (n <= 0 || p > static_cast<long long>(s.size())) return {};
    return std::string(s.substr(static_cast<size_t>(p - 1), static_cast<size_t>(n)));
}

// The text from position p to the end.
inline std::string CopyFrom(std::string_view s, long long p) {
    if (p < 1) p = 1;
    if (p > static_cast<long long>(s.size())) return {};
    return std::string(s.substr(static_cast<size_t>(p - 1)));
}

inline bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

inline bool EndsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// Lower- and upper-casing touch the ASCII letters only.
inline char LowerChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
inline char UpperChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

inline std::string LowerCase(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = LowerChar(c);
    return out;
}

// The lower-cased text as a view: the text itself when it has no capital, else a lower-cased copy
// kept in `store`. Texts cut from a text already lower-cased are then read in place, not copied.
inline std::string_view LowerCaseView(std::string_view s, std::string& store) {
    for (char c : s) {
        if (c < 'A' || c > 'Z') continue;
        store = LowerCase(s);
        return store;
    }
    return s;
}
inline std::string UpperCase(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = UpperChar(c);
    return out;
}

// Case-insensitive comparison over ASCII letters.
inline bool SameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerChar(a[i]) != LowerChar(b[i])) return false;
    return true;
}

// Whether the first n characters of s, lower-cased, equal the lower-case word.
inline bool StartsWithText(std::string_view s, std::string_view lowerWord) {
    return s.size() >= lowerWord.size() && SameText(s.substr(0, lowerWord.size()), lowerWord);
}

}  // namespace qvlc::platform
