#pragma once
// What the pipeline fuzz targets share: Qt started once on the offscreen platform,
// message boxes recorded, a working folder holding res/icon.ico, and one run of the
// whole program (load, include, compile, run) on script files written afresh per input.
#include <string>
#include <utility>
#include <vector>

namespace fuzz_support {

// Starts Qt offscreen, records message boxes and moves into a fresh working folder.
void StartPipelineOnce();

// The file name under which a main script keeps the namespace rule: its last script
// line's name plus ".qvs" when that name is a plain word, else "fz.qvs".
std::string MainScriptName(const std::string& bytes);

// Writes the files (name, bytes) into an emptied script folder, resets the program and
// runs start-up on the first file by its absolute path. A start-up failure
// (qvlc::platform::Exception) is the program's orderly way out and is swallowed here;
// anything else escapes and is a finding.
void RunProgramOn(const std::vector<std::pair<std::string, std::string>>& files);

}  // namespace fuzz_support
