#include "app/Watch.h"

#include <cstdio>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/Driver.h"
#include "core/Lint.h"
#include "platform/Application.h"
#include "platform/Backend.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"

namespace qvlc::app {

namespace {

using Stamps = std::map<std::string, std::string>;  // file -> platform::FileStamp

Stamps StampsOf(const std::set<std::string>& files) {
    Stamps stamps;
    for (const auto& file : files) stamps[file] = platform::FileStamp(file);
    return stamps;
}

void WriteLine(const std::string& line) { platform::WriteStandardError(line + "\n"); }

// One load of the script, with its own session (and the session's host form).
struct Attempt {
    std::unique_ptr<core::Session> session;
    std::string failure;  // why the load failed; "" when it succeeded
};

// Where a script put its window: what tells a place the script changed from one the user chose.
struct ScriptPlace {
    int left, top;
    platform::TPosition position;
    bool operator==(const ScriptPlace&) const = default;
};

ScriptPlace PlaceOf(const platform::TForm& form) { return {form.Left(), form.Top(), form.Position()}; }

class Watcher {
public:
    explicit Watcher(const CommandLine& commandLine) : commandLine_(commandLine) {}
    int Run();

private:
    Attempt Load();
    void Reload();
    // Watches the files the attempt read, keeping the stamps taken before it for files read again.
    void Follow(const core::Session& session, const Stamps& before);
    // Writes the findings of a load that the last load did not have; gives them all.
    std::vector<std::string> TellFindings(const core::Session& session);
    void ShowFindings(platform::TForm& form, const std::vector<std::string>& findings);

    const CommandLine& commandLine_;
    std::unique_ptr<core::Session> session_;  // the session of the shown window
    std::set<std::string> files_;             // the files the last load read or looked for
    Stamps stamps_;                           // their versions as that load saw them
    std::optional<ScriptPlace> place_;        // where the shown window's script put it; none for the empty window
    std::set<std::string> findings_;          // the warnings of the last load, as written
};

// Loads the script into a new session and host form; the shown window is not touched. Message
// boxes are not shown: they go to standard error, and a load that stopped after one failed
// with its text.
Attempt Watcher::Load() {
    Attempt attempt;
    attempt.session.reset(new core::Session(NewSession(commandLine_.pins)));
    core::Session& session = *attempt.session;
    session.lint.enabled = !commandLine_.quiet;
    std::vector<std::string> messages;
    const platform::MessageRecording recording([&](const std::string&, const std::string& text) {
        messages.push_back(text);
        WriteLine(platform::TerminalLine(core::CurrentPlace(session), text));
    });
    try {
        StartProgram(session, commandLine_.scriptName);
        if (session.linkedCode.empty() && !messages.empty()) attempt.failure = messages.back();
    } catch (const platform::Exception& e) {
        attempt.failure = StartupFailureLine(session, e, commandLine_.scriptName);
        WriteLine(attempt.failure);
    } catch (const std::exception& e) {
        attempt.failure = platform::TerminalLine("", std::string("error: ") + e.what());
        WriteLine(attempt.failure);
    }
    return attempt;
}

void Watcher::Follow(const core::Session& session, const Stamps& before) {
    files_ = session.filesRead;
    if (files_.empty()) files_.insert(platform::NativePath(commandLine_.scriptName));
    stamps_ = StampsOf(files_);
    // A file that changed while the load read it counts as changed.
    for (const auto& [file, stamp] : before)
        if (files_.count(file)) stamps_[file] = stamp;
    platform::CurrentBackend()->WatchFiles({files_.begin(), files_.end()}, [this] { Reload(); });
}

std::vector<std::string> Watcher::TellFindings(const core::Session& session) {
    std::vector<std::string> findings = FindingWarnings(session);
    std::vector<std::string> fresh;
    for (const std::string& line : findings)
        if (!findings_.count(line)) fresh.push_back(line);
    WriteWarnings(fresh);
    findings_ = {findings.begin(), findings.end()};
    return findings;
}

void Watcher::ShowFindings(platform::TForm& form, const std::vector<std::string>& findings) {
    if (!commandLine_.quiet) platform::CurrentBackend()->ShowFindings(form, findings);
}

void Watcher::Reload() {
    const Stamps before = StampsOf(files_);
    if (before == stamps_) return;  // another file of a watched folder, or nothing, changed
    platform::TForm* shown = session_ ? session_->hostForm.get() : nullptr;
    Attempt attempt = Load();
    Follow(*attempt.session, before);
    const std::vector<std::string> findings = TellFindings(*attempt.session);
    if (!attempt.failure.empty()) {
        if (shown) platform::CurrentBackend()->ShowBanner(*shown, attempt.failure);
        return;
    }
    // The new window takes the place of the shown one, where the user left it, unless the script
    // now puts it elsewhere. It takes the keyboard only from the window it replaces.
    platform::TForm& form = *attempt.session->hostForm;
    const ScriptPlace asked = PlaceOf(form);
    if (shown && asked == place_) {
        form.SetPosition(platform::TPosition::poDesigned);
        form.SetBounds(shown->Left(), shown->Top(), form.Width(), form.Height());
    }
    place_ = asked;
    const bool activate = !shown || platform::CurrentBackend()->FormActive(*shown);
    HandOverWindow(*attempt.session);
    if (activate) form.Show();
    else form.ShowWithoutActivation();
    ShowFindings(form, findings);
    if (shown) ShowFindings(*shown, {});
    session_ = std::move(attempt.session);  // the shown window's session goes with its window
}

int Watcher::Run() {
    Attempt attempt = Load();
    Follow(*attempt.session, {});
    const std::vector<std::string> findings = TellFindings(*attempt.session);
    if (attempt.failure.empty()) {
        place_ = PlaceOf(*attempt.session->hostForm);
        session_ = std::move(attempt.session);
    } else {
        // No window yet: an empty host form carries the banner until the script loads.
        session_.reset(new core::Session(NewSession(commandLine_.pins)));
        session_->settings.title = kApplicationTitle;
        session_->hostForm = MakeHostForm();
    }
    HandOverWindow(*session_);
    if (!attempt.failure.empty()) {
        session_->hostForm->Show();
        platform::CurrentBackend()->ShowBanner(*session_->hostForm, attempt.failure);
    } else if (!findings.empty() && !commandLine_.quiet) {
        // The strip needs the form's window: it is shown before the loop would show it.
        session_->hostForm->Show();
        ShowFindings(*session_->hostForm, findings);
    }
    return platform::Application().Run();
}

}  // namespace

int RunWatched(const CommandLine& commandLine) {
    Watcher watcher(commandLine);
    return watcher.Run();
}

}  // namespace qvlc::app
