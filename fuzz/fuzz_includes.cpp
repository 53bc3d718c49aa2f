// The bytes split into a main script and two include files, "a.qvs" and "b.qvs",
// at the first two lines that read "%%%%". The main script can include them (and
// they each other) by name.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"

namespace {

constexpr const char* kSeparator = "\n%%%%\n";

std::vector<std::string> SplitParts(const std::string& bytes) {
    std::vector<std::string> parts;
    size_t from = 0;
    while (parts.size() < 2) {
        const size_t at = bytes.find(kSeparator, from);
        if (at == std::string::npos) break;
        parts.push_back(bytes.substr(from, at - from + 1));
        from = at + std::char_traits<char>::length(kSeparator);
    }
    parts.push_back(bytes.substr(from));
    parts.resize(3);
    return parts;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_support::StartPipelineOnce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto parts = SplitParts(std::string(reinterpret_cast<const char*>(data), size));
    fuzz_support::RunProgramOn({{fuzz_support::MainScriptName(parts[0]), parts[0]},
                                {"a.qvs", parts[1]},
                                {"b.qvs", parts[2]}});
    return 0;
}
