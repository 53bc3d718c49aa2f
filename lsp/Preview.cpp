/*
 * Runs preview child processes, one for each document URI, and talks to each over its standard
 * streams. Each Preview owns its child and two threads. The writer thread drains the queued lines
 * and writes them. The reader thread parses the child's lines and passes each known message to
 * heard_; when the child's output ends it sets closed. Reap, called at the start of most public
 * methods, drops previews whose reader has finished. Stop shuts a preview down in a fixed order:
 * it ends and joins the writer, then ends the child, then joins the reader.
 */
#include "lsp/Preview.h"

#include <atomic>
#include <condition_variable>
#include <optional>
#include <stdexcept>
#include <thread>

#include "platform/ChildProcess.h"
#include "platform/Files.h"
#include "platform/Text.h"

namespace qvlc::lsp {

namespace {

using design::PreviewMessage;

#ifdef _WIN32
// Only this fixed name, placed beside the server's executable, is ever started.
constexpr const char* kPreviewProgram = "cmpqvl12.exe";
#else
constexpr const char* kPreviewProgram = "cmpqvl12";
#endif

// A kTexts message carrying every open text and its editor version, keyed by file.
PreviewMessage TextsMessage(const Previews::Texts& texts, const Previews::Versions& versions) {
    PreviewMessage message;
    message.kind = PreviewMessage::Kind::kTexts;
    message.texts = texts;
    message.versions = versions;
    return message;
}

}  // namespace

// The mutex guards texts, lines, selected and ending; child, reader and writer are set once in
// Open before the preview is shared.
struct Previews::Preview {
    std::unique_ptr<platform::ChildProcess> child;
    std::thread reader, writer;
    // Written by the reader thread and polled by Reap without taking the mutex.
    std::atomic<bool> closed = false;  // the child's output ended: its window is gone

    std::mutex mutex;                    // everything below
    std::condition_variable wake;
    // Only one texts line is kept: a new one replaces any that was not written yet, so a burst of
    // changes sends just the newest.
    std::optional<std::string> texts;    // the newest texts line not written yet
    std::vector<std::string> lines;      // other lines to write, oldest first
    std::string selected;                // the object selected there, as last heard or told
    bool ending = false;

    // Either part may be absent; the writer is woken in both cases.
    void Queue(std::optional<std::string> newTexts, std::optional<std::string> line) {
        const std::lock_guard lock(mutex);
        if (newTexts) texts = std::move(newTexts);
        if (line) lines.push_back(std::move(*line));
        wake.notify_all();
    }

    // Sends pending texts first, then the other lines in queue order, all in one write. The loop
    // returns once ending is set, even with lines still queued, or when a write fails.
    void WriteLoop() {
        while (true) {
            std::string out;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [this] { return ending || texts || !lines.empty(); });
                if (ending) return;
                if (texts) out = std::move(*texts), texts.reset();
                for (const std::string& line : lines) out += line;
                lines.clear();
            }
            // The write happens outside the mutex, so Queue never waits on a slow child.
            if (!child->Write(out)) return;
        }
    }

    // The writer is joined before the child is ended, so no write follows End. The reader is
    // joined last, as its loop runs until ReadLine yields nothing; it may be inside heard_ until
    // then.
    void Stop() {
        {
            const std::lock_guard lock(mutex);
            ending = true;
            wake.notify_all();
        }
        if (writer.joinable()) writer.join();
        child->End();
        if (reader.joinable()) reader.join();
    }
};

Previews::Previews(Heard heard, core::Pins pins) : heard_(std::move(heard)), pins_(std::move(pins)) {}

Previews::~Previews() { End(); }

// Reap runs first, so a preview whose window was closed is dropped and this URI can be opened
// again.
void Previews::Open(const std::string& uri, const std::string& script, const Texts& texts, const Versions& versions) {
    Reap();
    const std::lock_guard lock(mutex_);
    // A preview already running for this URI is only sent a raise message; the texts passed in are
    // not sent to it.
    if (const auto open = previews_.find(uri); open != previews_.end()) {
        PreviewMessage raise;
        raise.kind = PreviewMessage::Kind::kRaise;
        open->second->Queue(std::nullopt, design::WritePreviewMessage(raise));
        return;
    }
    // The program beside our own executable, named by the server alone: nothing the editor sends
    // chooses what is started, and no shell reads the script's path.
    std::vector<std::string> arguments{"--design", "--preview"};
    for (const auto& [reference, value] : pins_) arguments.push_back("--pin=" + reference + "=" + value);
    arguments.push_back("--run");
    arguments.push_back(script);
    const std::string program = platform::NativePath(platform::ExecutableFolder() + kPreviewProgram);
    if (!platform::FileExists(program)) throw std::runtime_error("the preview program " + program + " is missing");
    // The threads hold a reference to the Preview; it stays valid when the unique_ptr moves into
    // the map, as the object itself never moves.
    auto preview = std::make_unique<Preview>();
    preview->child = std::make_unique<platform::ChildProcess>(program, arguments);
    Preview& p = *preview;
    // Queued before the writer starts, so the child's first input is the full set of texts.
    p.texts = design::WritePreviewMessage(TextsMessage(texts, versions));
    p.writer = std::thread([&p] { p.WriteLoop(); });
    p.reader = std::thread([this, &p, uri] {
        while (const std::optional<std::string> line = p.child->ReadLine()) {
            const PreviewMessage message = design::ReadPreviewMessage(*line);
            // Remembers the child's own selection, so Select does not echo it back.
            if (message.kind == PreviewMessage::Kind::kSelected) {
                const std::lock_guard lock(p.mutex);
                p.selected = message.object;
            }
            if (message.kind != PreviewMessage::Kind::kUnknown) heard_(uri, message);
        }
        // Set only after the output ends; the next Reap stops and drops this preview.
        p.closed = true;
    });
    previews_[uri] = std::move(preview);
}

// One serialised line goes to every preview; each preview's Queue discards any texts it has not
// sent yet.
void Previews::Change(const Texts& texts, const Versions& versions) {
    Reap();
    const std::lock_guard lock(mutex_);
    if (previews_.empty()) return;
    const std::string line = design::WritePreviewMessage(TextsMessage(texts, versions));
    for (auto& [uri, preview] : previews_) preview->Queue(line, std::nullopt);
}

// Takes mutex_ and then each preview's mutex; the reader threads take only the preview's mutex.
// URIs without a preview are skipped, and so is a preview that already shows the object in any
// letter case.
void Previews::Select(const std::vector<std::string>& uris, const std::string& object) {
    const std::lock_guard lock(mutex_);
    PreviewMessage message;
    message.kind = PreviewMessage::Kind::kSelect;
    message.object = object;
    const std::string line = design::WritePreviewMessage(message);
    for (const std::string& uri : uris) {
        const auto found = previews_.find(uri);
        if (found == previews_.end()) continue;
        Preview& p = *found->second;
        {
            const std::lock_guard previewLock(p.mutex);
            if (platform::SameText(p.selected, object)) continue;
            p.selected = object;
        }
        p.Queue(std::nullopt, line);
    }
}

std::vector<std::string> Previews::Documents() {
    Reap();
    const std::lock_guard lock(mutex_);
    std::vector<std::string> uris;
    for (const auto& [uri, preview] : previews_) uris.push_back(uri);
    return uris;
}

// Does not reap, so a preview whose window closed still counts until the next Reap.
bool Previews::Running() {
    const std::lock_guard lock(mutex_);
    return !previews_.empty();
}

// Closed previews are moved out under the lock and stopped after it is released, so joining their
// threads never holds mutex_.
void Previews::Reap() {
    std::vector<std::unique_ptr<Preview>> closed;
    {
        const std::lock_guard lock(mutex_);
        for (auto it = previews_.begin(); it != previews_.end();)
            if (it->second->closed) closed.push_back(std::move(it->second)), it = previews_.erase(it);
            else ++it;
    }
    for (auto& preview : closed) preview->Stop();
}

// Swapping empties the map under the lock, so a second End, such as the destructor's after Run's,
// finds nothing to stop.
void Previews::End() {
    std::map<std::string, std::unique_ptr<Preview>> all;
    {
        const std::lock_guard lock(mutex_);
        all.swap(previews_);
    }
    for (auto& [uri, preview] : all) preview->Stop();
}

}  // namespace qvlc::lsp
