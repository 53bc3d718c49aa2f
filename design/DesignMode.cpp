#include "design/DesignMode.h"

#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/Driver.h"
#include "design/DesignController.h"
#include "design/PreviewProtocol.h"
#include "load/ScriptFiles.h"
#include "platform/Application.h"
#include "platform/Controls.h"
#include "platform/Backend.h"
#include "platform/Dialogs.h"

namespace qvlc::design {

namespace {

using Tell = std::function<void(const PreviewMessage&)>;

// The window of the document's current run, with the layer over it; an edit that ran the
// script again puts the new window where the shown one is. A preview's window also tells the
// language server (`tell`) which object the user selected.
class DesignWindow : public platform::DesignLayerClient {
public:
    DesignWindow(DesignDocument& document, Tell tell = {})
        : document_(document), controller_(document), tell_(std::move(tell)) {}

    int Run() {
        if (!document_.Failure().empty()) {
            std::fprintf(stderr, "%s\n", document_.Failure().c_str());
            if (tell_) {
                PreviewMessage failed;
                failed.kind = PreviewMessage::Kind::kFailed;
                failed.message = document_.Failure();
                tell_(failed);
            }
            return 1;
        }
        shown_ = document_.Form();
        shown_->OnCloseQuery = [this] { return MayClose(); };
        app::HandOverWindow(document_.Session());
        shown_->Show();
        platform::CurrentBackend()->ShowDesignLayer(*shown_, this);
        return platform::Application().Run();
    }

    void Pointer(const platform::DesignPointerEvent& event) override {
        // While the editor's text gives no window, the one shown is the last that did: no edits.
        if (!document_.Failure().empty()) return;
        controller_.Pointer(event);
        After();
    }
    void Key(const platform::DesignKeyEvent& event) override {
        // Outside a preview, a script that gives no window can still be stepped back (Ctrl+Z,
        // Ctrl+Shift+Z) or read again from disk once fixed there (Ctrl+S).
        const bool recovers = !document_.IsPreview() && (event.key == platform::DesignKey::Undo ||
                                                          event.key == platform::DesignKey::Redo ||
                                                          event.key == platform::DesignKey::Save);
        if (!document_.Failure().empty() && !recovers) return;
        controller_.Key(event);
        After();
    }
    platform::DesignPicture Picture() const override {
        if (!document_.Failure().empty()) {
            platform::DesignPicture failed;
            failed.status = document_.Failure();
            if (!document_.IsPreview()) failed.status += "  (Ctrl+Z steps back; Ctrl+S reads the fixed file)";
            return failed;
        }
        platform::DesignPicture picture = controller_.View();
        if (document_.IsPreview()) picture.status += "  (preview: the editor undoes and saves)";
        return picture;
    }

    // A preview: the editor's texts changed.
    void TakeTexts(DesignDocument::Texts texts) {
        if (document_.SetTexts(std::move(texts))) ShowCurrentRun();
    }
    // A preview: the editor's cursor is in an object's block.
    void SelectFromEditor(const std::string& object) {
        if (!document_.Failure().empty() || !controller_.Select(object)) return;
        told_selection_ = controller_.Selected();
        platform::CurrentBackend()->ShowDesignLayer(*shown_, this);
    }
    // A preview: the editor asked for it again.
    void Raise() { platform::CurrentBackend()->ActivateForm(*shown_); }
    // A preview: the language server is gone.
    void End() { shown_->Close(); }

private:
    // Closing with unsaved edits asks first; a save that finds a file changed on disk keeps the
    // window open (the file was read again, the window shows it).
    bool MayClose() {
        if (!document_.Modified()) return true;
        switch (platform::AskToSave("The script has changes that are not saved. Save them before closing?")) {
            case platform::SaveAnswer::Save: {
                const std::vector<std::string> reloaded = document_.Save();
                for (const std::string& file : reloaded)
                    std::fprintf(stderr, "cmpqvl12: design: %s changed on disk meanwhile: read again, not overwritten\n",
                                 file.c_str());
                return reloaded.empty();
            }
            case platform::SaveAnswer::DontSave: return true;
            case platform::SaveAnswer::Cancel: return false;
        }
        return false;
    }

    void After() {
        // A refusal is told on standard error too, where an editor's terminal shows it.
        const std::string& refusal = controller_.Message();
        if (!refusal.empty() && refusal != told_) std::fprintf(stderr, "cmpqvl12: design: %s\n", refusal.c_str());
        told_ = refusal;
        // So is a script that no longer runs (a file read again from disk, broken there).
        const std::string& failure = document_.Failure();
        if (!failure.empty() && failure != toldFailure_) std::fprintf(stderr, "%s\n", failure.c_str());
        toldFailure_ = failure;
        TellSelection();
        ShowCurrentRun();
    }

    // The window of a run that has not been shown yet takes the place of the shown one.
    void ShowCurrentRun() {
        platform::TForm* form = document_.Form();
        if (form != shown_ && document_.Failure().empty()) {
            form->SetPosition(platform::TPosition::poDesigned);
            form->SetBounds(shown_->Left(), shown_->Top(), form->Width(), form->Height());
            form->OnCloseQuery = [this] { return MayClose(); };
            app::HandOverWindow(document_.Session());
            form->Show();
            platform::CurrentBackend()->ShowDesignLayer(*form, this);
            platform::CurrentBackend()->ShowDesignLayer(*shown_, nullptr);
            shown_ = form;
            document_.DropPreviousRun();
            return;
        }
        platform::CurrentBackend()->ShowDesignLayer(*shown_, this);
    }

    // A preview tells the server of a new selection, which shows the object's block in the editor.
    void TellSelection() {
        const std::string& selected = controller_.Selected();
        if (!tell_ || selected == told_selection_) return;
        told_selection_ = selected;
        const ObjectPlace place = document_.Place(selected);
        if (selected.empty() || place.blockFile.empty()) return;
        PreviewMessage message;
        message.kind = PreviewMessage::Kind::kSelected;
        message.object = place.name;
        message.file = load::OpenTextKey(place.blockFile);
        message.line = place.blockLine - 1;
        tell_(message);
    }

    DesignDocument& document_;
    DesignController controller_;
    Tell tell_;                     // a preview's messages to the language server; empty in design mode
    platform::TForm* shown_ = nullptr;
    std::string told_;              // the refusal last written to standard error
    std::string toldFailure_;       // the failed run's line last written there
    std::string told_selection_;    // the selection the server last heard of (or told)
};

// What the reading thread hands the window: the newest texts and selection not taken yet.
struct Inbox {
    std::mutex mutex;
    bool open = true;  // false once the window's loop has ended: nothing more is posted
    std::optional<DesignDocument::Texts> texts;
    std::map<std::string, long long> versions;  // the editor's versions of the texts
    std::map<std::string, long long>* runVersions = nullptr;  // the window's thread: those of the texts run
    std::optional<std::string> select;
    bool raise = false;  // the window goes to the front
    bool ended = false;  // the server closed the preview's input
};

void TellServer(const PreviewMessage& message) { platform::WriteStandardOutput(WritePreviewMessage(message)); }

// Reads the server's lines and posts each to the message loop; a burst of texts is run once,
// with the newest.
void ReadServer(std::shared_ptr<Inbox> inbox, DesignWindow& window) {
    const auto post = [&] {
        platform::CurrentBackend()->Post([inbox, &window] {
            std::optional<DesignDocument::Texts> texts;
            std::optional<std::string> select;
            bool raise = false;
            bool ended = false;
            {
                const std::lock_guard lock(inbox->mutex);
                if (!inbox->open) return;
                texts.swap(inbox->texts);
                select.swap(inbox->select);
                raise = std::exchange(inbox->raise, false);
                ended = inbox->ended;
                if (texts) *inbox->runVersions = inbox->versions;
            }
            if (texts) window.TakeTexts(std::move(*texts));
            if (select) window.SelectFromEditor(*select);
            if (raise) window.Raise();
            if (ended) window.End();
        });
    };
    std::string line;
    while (std::getline(std::cin, line)) {
        PreviewMessage message = ReadPreviewMessage(line);
        const std::lock_guard lock(inbox->mutex);
        if (!inbox->open) return;
        if (message.kind == PreviewMessage::Kind::kTexts)
            inbox->texts = std::move(message.texts), inbox->versions = std::move(message.versions);
        else if (message.kind == PreviewMessage::Kind::kSelect) inbox->select = std::move(message.object);
        else if (message.kind == PreviewMessage::Kind::kRaise) inbox->raise = true;
        else continue;
        post();
    }
    const std::lock_guard lock(inbox->mutex);
    if (!inbox->open) return;
    inbox->ended = true;
    post();
}

// cmpqvl12 --design --preview: the language server's preview of an editor's texts.
int RunPreview(const app::CommandLine& commandLine) {
    platform::UseBinaryStandardStreams();
    std::string line;
    PreviewMessage first;
    while (first.kind != PreviewMessage::Kind::kTexts) {
        if (!std::getline(std::cin, line)) return 1;
        first = ReadPreviewMessage(line);
    }
    DesignDocument* edited = nullptr;
    // The edits name the versions of the texts they were planned on: the server drops edits of
    // a text the editor has changed since.
    std::map<std::string, long long> versions = first.versions;
    DesignDocument document(commandLine.scriptName, commandLine.pins, std::move(first.texts),
                            [&edited, &versions](const std::vector<TextEdit>& edits) {
                                PreviewMessage message;
                                message.kind = PreviewMessage::Kind::kEdits;
                                message.versions = versions;
                                for (const TextEdit& edit : edits)
                                    message.edits.push_back(ToRangeEdit(edited->TextOf(edit.file), edit));
                                TellServer(message);
                            });
    edited = &document;
    DesignWindow window(document, TellServer);
    auto inbox = std::make_shared<Inbox>();
    inbox->runVersions = &versions;
    // The thread may be waiting for a line when the window closes: it ends with the program.
    std::thread(ReadServer, inbox, std::ref(window)).detach();
    const int code = window.Run();
    const std::lock_guard lock(inbox->mutex);
    inbox->open = false;
    return code;
}

}  // namespace

int RunDesign(const app::CommandLine& commandLine) {
    if (commandLine.preview) return RunPreview(commandLine);
    DesignDocument document(commandLine.scriptName, commandLine.pins);
    DesignWindow window(document);
    return window.Run();
}

}  // namespace qvlc::design
