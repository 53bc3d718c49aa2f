#pragma once
// cmpqvl12 --watch: the window is rebuilt whenever a file the script read changes on disk.
#include "app/CommandLine.h"

namespace qvlc::app {

// Runs the script as the program does and serves its window; when the script, an included
// file, a file a memo loaded or an include file looked for in vain changes, loads everything afresh
// (a new session) and puts the new window in place of the shown one: at its position unless the
// script now asks for another, and without taking the keyboard from another program's window.
// A load that fails keeps the shown
// window and tells why in a banner across its top (and on standard error), never in a modal box;
// the next good load clears it. Gives the exit code.
int RunWatched(const CommandLine& commandLine);

}  // namespace qvlc::app
