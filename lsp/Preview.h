#pragma once
// The preview windows the editor asked for (the command "qvlc.preview"): for each, a child
// `cmpqvl12 --design --preview` beside the server's own executable, which shows the editor's
// texts and is sent them again after every change; its design edits and selections come back
// as messages (design/PreviewProtocol.h), which the server turns into the editor's requests.
// A preview has a thread that reads the child and one that writes to it, so that a slow child
// never holds up the server's threads.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/Pins.h"
#include "design/PreviewProtocol.h"

namespace qvlc::lsp {

class Previews {
public:
    using Texts = std::map<std::string, std::string>;  // file key -> the editor's text
    using Versions = std::map<std::string, long long>; // file key -> the editor's version of it
    // Told, on the preview's reading thread, what a preview (by its document's URI) said.
    using Heard = std::function<void(const std::string& uri, const design::PreviewMessage& message)>;

    Previews(Heard heard, core::Pins pins);
    // Ends every preview (End).
    ~Previews();
    Previews(const Previews&) = delete;
    Previews& operator=(const Previews&) = delete;

    // Starts the preview of a script (a file key) for a document, with the editor's texts; one that
    // runs for it already is brought to the front. std::runtime_error when the program cannot be started.
    void Open(const std::string& uri, const std::string& script, const Texts& texts, const Versions& versions);
    // The editor's texts changed: every preview is sent them (only the newest of a burst).
    void Change(const Texts& texts, const Versions& versions);
    // Selects an object in the previews of the given documents, unless it is selected there already.
    void Select(const std::vector<std::string>& uris, const std::string& object);
    // The documents with a preview.
    std::vector<std::string> Documents();
    // Whether a preview runs (or ran and has not been dropped yet).
    bool Running();
    // Closes every preview and waits for its threads. Call with no lock held that Heard takes.
    void End();

private:
    struct Preview;
    void Reap();  // drops previews whose window was closed

    Heard heard_;
    const core::Pins pins_;
    std::mutex mutex_;  // previews_
    std::map<std::string, std::unique_ptr<Preview>> previews_;  // by document URI
};

}  // namespace qvlc::lsp
