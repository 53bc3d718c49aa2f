#include "design/DesignMode.h"

#include <cstdio>
#include <string>
#include <vector>

#include "design/DesignController.h"
#include "platform/Application.h"
#include "platform/Backend.h"
#include "platform/Dialogs.h"

namespace qvlc::design {

namespace {

// The window of the document's current run, with the layer over it; an edit that ran the
// script again puts the new window where the shown one is.
class DesignWindow : public platform::DesignLayerClient {
public:
    explicit DesignWindow(DesignDocument& document) : document_(document), controller_(document) {}

    int Run() {
        if (!document_.Failure().empty()) {
            std::fprintf(stderr, "%s\n", document_.Failure().c_str());
            return 1;
        }
        shown_ = document_.Form();
        shown_->OnCloseQuery = [this] { return MayClose(); };
        shown_->Show();
        platform::CurrentBackend()->ShowDesignLayer(*shown_, this);
        return platform::Application().Run();
    }

    void Pointer(const platform::DesignPointerEvent& event) override {
        controller_.Pointer(event);
        After();
    }
    void Key(const platform::DesignKeyEvent& event) override {
        controller_.Key(event);
        After();
    }
    platform::DesignPicture Picture() const override { return controller_.View(); }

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

    // The window of a run that has not been shown yet takes the place of the shown one.
    void After() {
        // A refusal is told on standard error too, where an editor's terminal shows it.
        const std::string& refusal = controller_.Message();
        if (!refusal.empty() && refusal != told_) std::fprintf(stderr, "cmpqvl12: design: %s\n", refusal.c_str());
        told_ = refusal;
        platform::TForm* form = document_.Form();
        if (form != shown_ && document_.Failure().empty()) {
            form->SetPosition(platform::TPosition::poDesigned);
            form->SetBounds(shown_->Left(), shown_->Top(), form->Width(), form->Height());
            form->OnCloseQuery = [this] { return MayClose(); };
            form->Show();
            platform::CurrentBackend()->ShowDesignLayer(*form, this);
            platform::CurrentBackend()->ShowDesignLayer(*shown_, nullptr);
            shown_ = form;
            document_.DropPreviousRun();
            return;
        }
        platform::CurrentBackend()->ShowDesignLayer(*shown_, this);
    }

    DesignDocument& document_;
    DesignController controller_;
    platform::TForm* shown_ = nullptr;
    std::string told_;  // the refusal last written to standard error
};

}  // namespace

int RunDesign(const app::CommandLine& commandLine) {
    DesignDocument document(commandLine.scriptName, commandLine.pins);
    DesignWindow window(document);
    return window.Run();
}

}  // namespace qvlc::design
