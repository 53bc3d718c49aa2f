#pragma once
// Program entry: command line, start-up sequence, start-up failure.
#include <string>
#include <vector>

#include "platform/Errors.h"

class TForm1;

namespace cmpqvl12 {

inline constexpr const char* kApplicationTitle = "QVLC";
inline constexpr const char* kIconFile = "res\\icon.ico";
inline constexpr const char* kRunSwitch = "-run";
inline constexpr const char* kDefaultScript = "samples\\dev.qvs";

// The script name the command line asks for (arguments without the program name).
std::string ScriptNameFromArguments(const std::vector<std::string>& args);

// Steps 3 to 5 of start-up: the title, the icon and Form1 with its design-time values.
TForm1* CreateHostForm(const std::string& iconFile = kIconFile);

// Steps 2 to 7 of start-up: application, title, icon, Form1, the load pipeline.
// Errors raised here are start-up failures and travel to the caller.
void StartProgram(const std::string& scriptName);

// The text of the "Application Error" box for a start-up failure.
std::string StartupFailureText(const platform::Exception& e);

// Module state back to program start (tests and the inspect tool between runs).
void ResetProgram();

}  // namespace cmpqvl12
