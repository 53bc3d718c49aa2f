#include "design/DesignMode.h"

#include <cstdio>
#include <string>

#include "design/DesignController.h"
#include "platform/Application.h"
#include "platform/Backend.h"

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
        shown_->Show();
        platform::CurrentBackend()->ShowDesignLayer(*shown_, this);
        return platform::Application().Run();
    }

    void Pointer(const platform::DesignPointerEvent& event) override { After(controller_.Pointer(event)); }
    void Key(const platform::DesignKeyEvent& event) override { After(controller_.Key(event)); }
    platform::DesignPicture Picture() const override { return controller_.View(); }

private:
    void After(bool rebuilt) {
        // A refusal is told on standard error too, where an editor's terminal shows it.
        const std::string& refusal = controller_.Message();
        if (!refusal.empty() && refusal != told_) std::fprintf(stderr, "cmpqvl12: design: %s\n", refusal.c_str());
        told_ = refusal;
        platform::TForm* form = document_.Form();
        if (rebuilt && form != shown_ && document_.Failure().empty()) {
            form->SetPosition(platform::TPosition::poDesigned);
            form->SetBounds(shown_->Left(), shown_->Top(), form->Width(), form->Height());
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
