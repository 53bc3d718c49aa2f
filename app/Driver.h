#pragma once
// The driver: the command line, start-up and the stages of one script in order.
#include <memory>
#include <string>
#include <vector>

#include "app/HostForm.h"
#include "core/Session.h"
#include "platform/Errors.h"

namespace qvlc::app {

inline constexpr const char* kApplicationTitle = "QVLC";
inline constexpr const char* kIconFile = "res\\icon.ico";
inline constexpr const char* kRunSwitch = "-run";
inline constexpr const char* kDefaultScript = "samples\\dev.qvs";

// The script name the command line asks for (arguments without the program name).
std::string ScriptNameFromArguments(const std::vector<std::string>& args);

// A fresh session whose references reach the standard libraries, with the pins in force.
core::Session NewSession(const core::Pins& pins = {});

// Steps 3 to 5 of start-up: the session's title, its icon and its Form1 with the design-time
// values (the form is also returned).
TForm1& CreateHostForm(core::Session& session, const std::string& iconFile = kIconFile);
// Another host form with the design-time values, owned by the caller (a rebuilt window).
std::unique_ptr<TForm1> MakeHostForm();

// The stages of one script in order: load gives the linked code, compile the native
// code, the run makes the window objects. Everything they make goes into the session;
// errors travel to the caller.
void RunScript(core::Session& session, const std::string& scriptName);

// Steps 2 to 7 of start-up: application, title, icon, Form1 (the session's host form),
// then RunScript. Errors raised here are start-up failures and travel to the caller.
void StartProgram(core::Session& session, const std::string& scriptName);

// The session's window becomes the application's: its settings and host form (the main form
// from now on), before the window is shown by the message loop or by the caller.
void HandOverWindow(const core::Session& session);
// The session's findings as warnings, in file and line order: "FILE:LINE: warning: TEXT".
std::vector<std::string> FindingWarnings(const core::Session& session);
// Writes each of them to standard error, one a line.
void WriteWarnings(const std::vector<std::string>& warnings);

// The text of the "Application Error" box for a start-up failure.
std::string StartupFailureText(const platform::Exception& e);
// The one line of a start-up failure on a terminal or in a lint list: "FILE:LINE: error: MESSAGE
// (KIND)", with the script's path (or `scriptName` when none was found) where no line is known,
// and without a place when neither is known (the program's name stands there on a terminal).
std::string StartupFailureLine(const core::Session& session, const platform::Exception& e,
                               const std::string& scriptName);

}  // namespace qvlc::app
