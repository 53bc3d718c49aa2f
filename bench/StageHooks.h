#pragma once
// Seams between the stages for the benchmark drivers. The drivers link with
// --wrap on the three calls that cross from one stage to the next, so a run can
// stop before the compiler or before the run and time each stage on its own.
#include <chrono>

#include "core/MainCore12.h"

namespace StageHooks {

using Clock = std::chrono::steady_clock;

enum class StopPoint { None, BeforeCompile, BeforeRun };

// Where a pipeline started from now stops; None lets it run to the end.
void SetStopPoint(StopPoint stop);
// Whether the hooks keep a copy of the linked code they see at the compile seam.
void SetCapture(bool capture);

struct StageTimes {
    Clock::time_point firstLinked;  // first SetLinkedCode: the script is read and cleaned
    Clock::time_point lastLinked;   // last SetLinkedCode: every include block is resolved
    Clock::time_point compileStart; // the linked code reaches the compiler
    Clock::time_point runStart;     // the native code reaches the run
    int linkedPasses = 0;           // SetLinkedCode calls: one per pass of the pipeline
    bool compiled = false;          // the compiler was reached
    bool ran = false;               // the run was reached
};
const StageTimes& Times();
void ResetTimes();

// The linked code captured at the last compile seam (empty unless capturing).
const MainCore12::TFILELOADED& CapturedLinkedCode();

// The real stages behind the seams.
void RealCompileLinkedCode(const MainCore12::TFILELOADED& linkedCode);
void RealRunNativeCode(const MainCore12::TFILELOADED& nativeCode);

}  // namespace StageHooks
