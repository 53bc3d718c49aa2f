#pragma once
// cmpqvl12 --design: the script's window with the design layer over it.
#include "app/CommandLine.h"

namespace qvlc::design {

// Opens the script for design and serves its window until it closes; gives the exit code.
int RunDesign(const app::CommandLine& commandLine);

}  // namespace qvlc::design
