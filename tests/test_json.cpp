// The report's JSON strings: what is escaped and how 8-bit text is carried.
#include <gtest/gtest.h>

#include "tools/Json.h"

namespace {

std::string Written(std::string_view text) {
    qvlc::tools::JsonWriter w;
    w.String(text);
    return w.Text();
}

TEST(JsonString, EscapesWhatJsonRequiresAndKeepsTheRest) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", R"("")"},
        {"plain text", R"("plain text")"},
        {R"(say "hi")", R"("say \"hi\"")"},
        {R"(C:\dir\file)", R"("C:\\dir\\file")"},
        {"a\r\nb\tc", R"("a\r\nb\tc")"},
        {std::string("nul\0x", 5), R"("nul\u0000x")"},
        {"bell\x07 del\x7f", R"("bell\u0007 del\u007f")"},
        {"caf\xc3\xa9", "\"caf\xc3\xa9\""},          // valid UTF-8 goes as it is
        {"caf\xe9 \"", "\"caf\xc3\xa9 \\\"\""},      // other 8-bit text: one code point per byte
        {"\"", R"("\"")"},
    };
    for (const auto& [in, want] : cases) EXPECT_EQ(Written(in), want) << in;
}

}  // namespace
