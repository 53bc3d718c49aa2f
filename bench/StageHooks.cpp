/*
 * Defines the __wrap_ functions that the linker's --wrap option routes three cross-stage calls to.
 * Each one stamps a time into one file-level HookState, and the compile and run wrappers return
 * early when the stop point says so. The setters, Times and ResetTimes read and write that same
 * state, so times and flags carry over between runs until ResetTimes is called.
 */
#include "bench/StageHooks.h"

using MainCore12::TFILELOADED;

// The linker's --wrap sends calls from other object files here; __real_ names the original.
#define QVLC_COMPILE _ZN12Rorararede1217CompileLinkedCodeERKSt6vectorIN10MainCore124LineESaIS2_EE
#define QVLC_RUN _ZN13Rorararede12b13RunNativeCodeERKSt6vectorIN10MainCore124LineESaIS2_EE
#define QVLC_SETLINKED _ZN10MainCore1213SetLinkedCodeERKSt6vectorINS_4LineESaIS1_EE
// Two levels make the macro arguments expand before pasting, so __real_ joins the symbol name
// rather than the macro's name.
#define QVLC_JOIN2(a, b) a##b
#define QVLC_JOIN(a, b) QVLC_JOIN2(a, b)

extern "C" {
void QVLC_JOIN(__real_, QVLC_COMPILE)(const TFILELOADED& linkedCode);
void QVLC_JOIN(__real_, QVLC_RUN)(const TFILELOADED& nativeCode);
void QVLC_JOIN(__real_, QVLC_SETLINKED)(const TFILELOADED& lines);
}

namespace StageHooks {

namespace {

struct HookState {
    StopPoint stop = StopPoint::None;  // where a pipeline stops
    bool capture = false;              // keep copies of what passes the seams
    StageTimes times;                  // when each seam was passed
    TFILELOADED linkedCode;            // captured at the compile seam
};
HookState state;

}  // namespace

void SetStopPoint(StopPoint stop) { state.stop = stop; }
void SetCapture(bool capture) { state.capture = capture; }
const StageTimes& Times() { return state.times; }
void ResetTimes() { state.times = StageTimes{}; }
const TFILELOADED& CapturedLinkedCode() { return state.linkedCode; }

void RealCompileLinkedCode(const TFILELOADED& linkedCode) { QVLC_JOIN(__real_, QVLC_COMPILE)(linkedCode); }
void RealRunNativeCode(const TFILELOADED& nativeCode) { QVLC_JOIN(__real_, QVLC_RUN)(nativeCode); }

}  // namespace StageHooks

extern "C" {

void QVLC_JOIN(__wrap_, QVLC_SETLINKED)(const TFILELOADED& lines) {
    using namespace StageHooks;
    // The real call runs first, so both stamps mark the moment the linked code has been set.
    QVLC_JOIN(__real_, QVLC_SETLINKED)(lines);
    const auto now = Clock::now();
    // Only the first pass sets firstLinked; later passes move lastLinked, and linkedPasses keeps
    // growing until ResetTimes.
    if (state.times.linkedPasses++ == 0) state.times.firstLinked = now;
    state.times.lastLinked = now;
}

void QVLC_JOIN(__wrap_, QVLC_COMPILE)(const TFILELOADED& linkedCode) {
    using namespace StageHooks;
    state.times.compileStart = Clock::now();
    state.times.compiled = true;
    if (state.capture) state.linkedCode = linkedCode;
    if (state.stop == StopPoint::BeforeCompile) return;
    QVLC_JOIN(__real_, QVLC_COMPILE)(linkedCode);
}

void QVLC_JOIN(__wrap_, QVLC_RUN)(const TFILELOADED& nativeCode) {
    using namespace StageHooks;
    state.times.runStart = Clock::now();
    state.times.ran = true;
    if (state.stop == StopPoint::BeforeRun) return;
    QVLC_JOIN(__real_, QVLC_RUN)(nativeCode);
}

}  // extern "C"
