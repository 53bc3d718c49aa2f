// The bytes are the main script: load, clean, include, compile and run.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_support::StartPipelineOnce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    fuzz_support::RunProgramOn({{fuzz_support::MainScriptName(bytes), bytes}});
    return 0;
}
