/*
 * Links the model to the window system through one backend pointer that is set from outside. The
 * application object keeps the settings and main form it is given and hands that form to the
 * backend. Without a backend, replacing the form reaches no window and Run returns 0. Icon files
 * are read and checked here, and the console and command-line calls pass straight to the os layer.
 */
#include "platform/Application.h"

#include <utility>

#include "platform/Backend.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Os.h"

namespace qvlc::platform {

namespace {

Backend* backend = nullptr;  // the window system in use, if any

// An icon file starts with reserved 0, type 1 and at least one image entry.
bool HasIconHeader(const std::string& data) {
    // The checks below read six bytes, so a shorter file is refused before the byte lambda could
    // index past the end.
    if (data.size() < 6) return false;
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(data[i]); };
    return byte(0) == 0 && byte(1) == 0 && byte(2) == 1 && byte(3) == 0 && (byte(4) | byte(5)) != 0;
}

}  // namespace

Backend* CurrentBackend() { return backend; }
void SetBackend(Backend* b) { backend = b; }

TPicture LoadIconFile(const std::string& path) {
    std::string data;
    try {
        data = ReadWholeFile(path);
    } catch (const EInOutError&) {
        throw FileOpenError(path);
    }
    if (!HasIconHeader(data)) throw EInvalidGraphic("Icon image is not valid");
    TPicture icon;
    icon.SetData(std::move(data));
    return icon;
}

std::string TApplication::ExeName() const { return ExecutablePath(); }

void TApplication::ShowWindowOf(const ApplicationSettings& settings, TForm& mainForm) {
    settings_ = settings;
    mainForm_ = &mainForm;
    if (backend) backend->MainFormReplaced(mainForm);
}

int TApplication::Run() {
    // With no main form or no backend no loop runs, and the exit code is 0.
    if (!mainForm_ || !backend) return 0;
    return backend->RunMessageLoop(*mainForm_);
}

void TApplication::HandleException(const Exception& e) { ShowMessage(e.Message(), e.SourcePlace()); }

std::vector<std::string> CommandLineArguments(int argc, char** argv) { return os::CommandLineArguments(argc, argv); }

void WriteStandardOutput(const std::string& bytes) { os::WriteToStream(stdout, bytes); }
void WriteStandardError(const std::string& bytes) { os::WriteToStream(stderr, bytes); }
void AttachParentConsole() { os::AttachParentConsole(); }
void UseBinaryStandardStreams() { os::UseBinaryStandardStreams(); }

TApplication& Application() {
    static TApplication application;
    return application;
}

}  // namespace qvlc::platform
