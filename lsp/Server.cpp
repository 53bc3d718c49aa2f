/*
 * Serves the Language Server Protocol over an input and an output stream for the scripts open in
 * an editor. Run starts ReadLoop on a thread to read framed messages and dispatch them through
 * Handle and Answer. These update documents_ under mutex_ and queue URIs in pending_. AnalysisLoop
 * runs on the calling thread: it pops pending URIs, analyses each outside the lock, commits the
 * result only if the text's version is unchanged, and publishes diagnostics. An open include file
 * is analysed through the open scripts that use it. Previews are fed the open texts on every
 * change, and their messages come back through PreviewSaid as workspace edits or showDocument
 * requests.
 */
#include "lsp/Server.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <optional>
#include <thread>

#include "load/ScriptFiles.h"
#include "lsp/Features.h"
#include "lsp/Fragment.h"
#include "platform/Application.h"
#include "platform/Errors.h"
#include "platform/Files.h"

namespace qvlc::lsp {

namespace {

// Used in lines written to standard error and as serverInfo's name.
constexpr const char* kServerName = "qvlc-lsp";
// Error codes of the protocol.
constexpr int kParseError = -32700;
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;
constexpr int kServerNotInitialized = -32002;
// Full-text synchronisation: every change sends the whole text.
constexpr int kSyncFull = 1;
// How often the files the open scripts read are compared with their versions on disk.
constexpr auto kDiskPollInterval = std::chrono::seconds(1);
// The commands of workspace/executeCommand.
constexpr const char* kPreviewCommand = "qvlc.preview";
constexpr const char* kPreviewSelectCommand = "qvlc.previewSelect";
// Message types of window/showMessage: 1 shows an error, 2 a warning.
constexpr int kMessageError = 1;    // window/showMessage's types
constexpr int kMessageWarning = 2;

// Thrown inside Answer and turned into an error reply by Handle; for a notification it is dropped.
struct ProtocolError {
    int code;
    std::string message;
};

// The position encoding follows the client's offer; full synchronisation means didChange carries
// the whole text, and didSave carries none.
Json Capabilities(bool utf8) {
    return {
        {"positionEncoding", utf8 ? "utf-8" : "utf-16"},
        {"textDocumentSync", {{"openClose", true}, {"change", kSyncFull}, {"save", {{"includeText", false}}}}},
        {"completionProvider", {{"triggerCharacters", {"$", ".", " "}}, {"resolveProvider", false}}},
        {"hoverProvider", true},
        {"definitionProvider", true},
        {"documentSymbolProvider", true},
        {"executeCommandProvider", {{"commands", {kPreviewCommand, kPreviewSelectCommand}}}},
    };
}

// A client capability that is true.
bool ClientCan(const Json& params, const Json::json_pointer& where) {
    // A missing path yields the null default, so an absent capability counts as false, as does any
    // non-boolean value.
    const Json nothing;
    const Json& value = params.value(where, nothing);
    return value.is_boolean() && value.get<bool>();
}

// Every file a script reads may be an include file or a memo's text file, whatever its name.
Json WatchRegistration() {
    // Sent as a request with a fixed string id; the client's response has no method, so Handle
    // drops it.
    return {{"jsonrpc", "2.0"},
            {"id", "qvlc-watch-files"},
            {"method", "client/registerCapability"},
            {"params",
             {{"registrations",
               {{{"id", "qvlc-watch-files"},
                 {"method", "workspace/didChangeWatchedFiles"},
                 {"registerOptions", {{"watchers", {{{"globPattern", "**/*"}}}}}}}}}}}};
}

// UTF-8 columns are used only when the client lists "utf-8" among general.positionEncodings;
// otherwise columns are UTF-16 units.
bool ClientTakesUtf8(const Json& params) {
    const Json* encodings = nullptr;
    if (params.contains("capabilities") && params["capabilities"].contains("general"))
        if (const Json& general = params["capabilities"]["general"]; general.contains("positionEncodings"))
            encodings = &general["positionEncodings"];
    if (!encodings || !encodings->is_array()) return false;
    return std::find(encodings->begin(), encodings->end(), Json("utf-8")) != encodings->end();
}

// Missing or mistyped fields throw Json::exception, which Handle answers with kInvalidRequest.
Position PositionOf(const Json& params) {
    const Json& p = params.at("position");
    return {p.at("line").get<uint32_t>(), p.at("character").get<uint32_t>()};
}

std::string UriOf(const Json& params) { return params.at("textDocument").at("uri").get<std::string>(); }

// With no outline, the range is empty at column 0 of the finding's line. A suggestion travels in
// the diagnostic's data field.
Json Diagnostic(const Outline* outline, const Finding& f, bool utf8) {
    const Json range = outline ? LineRange(*outline, f.line, utf8)
                               : Json{{"start", {{"line", f.line}, {"character", 0}}}, {"end", {{"line", f.line}, {"character", 0}}}};
    Json diagnostic{{"range", range}, {"severity", static_cast<int>(f.severity)}, {"source", "qvlc"}, {"message", f.message}};
    if (!f.suggestion.empty()) diagnostic["data"] = {{"suggestion", f.suggestion}};
    return diagnostic;
}

}  // namespace

Server::Server(std::istream& in, std::ostream& out, core::Pins pins)
    : in_(in), out_(out), pins_(std::move(pins)),
      previews_([this](const std::string& uri, const design::PreviewMessage& m) { PreviewSaid(uri, m); }, pins_) {}

// Returns 0 only when a shutdown request came before the input or the exit ended the session.
int Server::Run() {
    // A tied input stream flushes the output before every read, from the reading thread and
    // outside the write lock: that would race with the analysis thread's messages.
    in_.tie(nullptr);
    // AnalysisLoop returns once ended_ is set, which happens on exit or when the input ends; only
    // then is the reader joined and every preview stopped.
    std::thread reader([this] { ReadLoop(); });
    AnalysisLoop();
    reader.join();
    previews_.End();
    return shutdown_ ? 0 : 1;
}

void Server::ReadLoop() {
    MessageReader reader(in_);
    while (true) {
        std::optional<std::string> body;
        try {
            // After a FrameError the reader has already resumed at the next Content-Length header,
            // so the loop simply reads on.
            body = reader.Next();
        } catch (const FrameError& e) {
            // Told on both sides: the editor may show its log, a user reads standard error.
            platform::WriteStandardError(std::string(kServerName) + ": " + e.what() + "\n");
            // An unframed or unparsed message has no id that can be known, so the error reply
            // carries a null id.
            Send({{"jsonrpc", "2.0"}, {"id", nullptr}, {"error", {{"code", kParseError}, {"message", e.what()}}}});
            continue;
        }
        // No body means the input ended between messages.
        if (!body) break;
        Json message;
        try {
            message = Json::parse(*body);
        } catch (const Json::parse_error& e) {
            Send({{"jsonrpc", "2.0"}, {"id", nullptr}, {"error", {{"code", kParseError}, {"message", e.what()}}}});
            continue;
        }
        Handle(message);
        // Checked after every message, so an exit notification stops reading at once.
        const std::lock_guard lock(mutex_);
        if (ended_) break;
    }
    const std::lock_guard lock(mutex_);
    // Ending the input also ends the session: ended_ wakes the analysis loop so Run can return.
    if (!ended_) platform::WriteStandardError(std::string(kServerName) + ": the input ended without an exit notification\n");
    ended_ = true;
    wake_.notify_all();
}

void Server::Handle(const Json& message) {
    // Messages without a method are responses to the server's own requests, such as Ask and
    // WatchRegistration; they are dropped.
    if (!message.is_object() || !message.contains("method")) return;  // a response to nothing we asked
    const std::string method = message["method"].get<std::string>();
    const Json params = message.value("params", Json::object());
    // A message without an id is a notification: it is handled but never answered, not even with
    // an error.
    const bool request = message.contains("id");
    Json reply = {{"jsonrpc", "2.0"}, {"id", request ? message["id"] : Json()}};
    try {
        const Json result = Answer(method, params);
        if (!request) return;
        reply["result"] = result;
    } catch (const ProtocolError& e) {
        if (!request) return;
        reply["error"] = {{"code", e.code}, {"message", e.message}};
    } catch (const Json::exception& e) {
        if (!request) return;
        reply["error"] = {{"code", kInvalidRequest}, {"message", e.what()}};
    }
    Send(reply);
}

Json Server::Answer(const std::string& method, const Json& params) {
    // Exit is accepted in any state, even before initialize, and takes no further lock.
    if (method == "exit") {
        const std::lock_guard lock(mutex_);
        ended_ = true;
        wake_.notify_all();
        return nullptr;
    }
    // Held for the rest of the dispatch unless a branch releases it; Initialize and the handlers
    // below it rely on it.
    std::unique_lock lock(mutex_);
    if (method == "initialize") {
        Json result;
        Initialize(params, result);
        return result;
    }
    // Before initialize every method but exit and initialize fails; after shutdown every method
    // but exit does.
    if (!initialized_) throw ProtocolError{kServerNotInitialized, "the server is not initialized"};
    if (shutdown_) throw ProtocolError{kInvalidRequest, "the server is shutting down"};
    if (method == "initialized") {
        // Send takes writeMutex_ while mutex_ is held, so the lock order is mutex_ then
        // writeMutex_.
        if (watchFiles_) Send(WatchRegistration());
        return nullptr;
    }
    if (method == "workspace/didChangeWatchedFiles") {
        FilesChanged(params);
        return nullptr;
    }
    if (method == "workspace/executeCommand") {
        // Command takes mutex_ itself through StartPreview and SelectInPreviews and may start a
        // child process, so the lock is released first.
        lock.unlock();
        return Command(params);
    }
    if (method == "$/cancelRequest" || method == "$/setTrace" ||
        method == "workspace/didChangeConfiguration")
        return nullptr;
    if (method == "shutdown") {
        shutdown_ = true;
        return nullptr;
    }
    if (method == "textDocument/didOpen") {
        const Json& doc = params.at("textDocument");
        Open(doc.at("uri").get<std::string>(), doc.at("text").get<std::string>(), doc.value("version", 0LL));
        return nullptr;
    }
    // With full synchronisation the last change holds the whole new text; an empty list changes
    // nothing.
    if (method == "textDocument/didChange") {
        const Json& changes = params.at("contentChanges");
        if (changes.empty()) return nullptr;
        Open(UriOf(params), changes.back().at("text").get<std::string>(), params.at("textDocument").value("version", 0LL));
        return nullptr;
    }
    if (method == "textDocument/didSave") {
        // The saved file may be read by other open scripts (an include file, a memo's text).
        const std::string uri = UriOf(params);
        const auto found = documents_.find(uri);
        // A document the server does not hold, or one that is no file, starts no analysis.
        if (found == documents_.end() || PathFromUri(uri).empty()) return nullptr;
        ScheduleUsersOf(found->second.file);
        // An included file is analysed through the scripts that include it, which ScheduleUsersOf
        // has already queued.
        if (!IsIncluded(uri)) Schedule(uri);
        return nullptr;
    }
    if (method == "textDocument/didClose") {
        Close(UriOf(params));
        return nullptr;
    }
    const bool documentRequest = method == "textDocument/completion" || method == "textDocument/hover" ||
                                 method == "textDocument/definition" || method == "textDocument/documentSymbol";
    if (!documentRequest) {
        if (method.starts_with("$/")) return nullptr;
        throw ProtocolError{kMethodNotFound, "unknown method " + method};
    }
    const auto found = documents_.find(UriOf(params));
    // A request for a document the editor never opened gets a null result.
    if (found == documents_.end()) return nullptr;
    // The request reads a snapshot; the lock is not held while it is answered.
    const std::string file = found->second.file;
    const std::shared_ptr<const Outline> outline = found->second.outline;
    const std::shared_ptr<const Analysis> analysis = found->second.analysis;
    const bool utf8 = utf8_;
    lock.unlock();
    const DocumentView view{*outline, analysis.get(), file, utf8};
    if (method == "textDocument/completion") return Complete(view, PositionOf(params));
    if (method == "textDocument/hover") return Hover(view, PositionOf(params));
    if (method == "textDocument/definition") return Definition(view, PositionOf(params));
    return DocumentSymbols(view);
}

void Server::Initialize(const Json& params, Json& result) {
    initialized_ = true;
    utf8_ = ClientTakesUtf8(params);
    // Whether the client lets the server register a watch of the files on disk.
    watchFiles_ = ClientCan(params, "/capabilities/workspace/didChangeWatchedFiles/dynamicRegistration"_json_pointer);
    // Edits from a preview are sent as workspace/applyEdit, so StartPreview refuses clients
    // without it; documentChanges decides whether edits carry versions.
    applyEdits_ = ClientCan(params, "/capabilities/workspace/applyEdit"_json_pointer);
    versionedEdits_ = ClientCan(params, "/capabilities/workspace/workspaceEdit/documentChanges"_json_pointer);
    showDocuments_ = ClientCan(params, "/capabilities/window/showDocument/support"_json_pointer);
    result = {{"capabilities", Capabilities(utf8_)}, {"serverInfo", {{"name", kServerName}}}};
}

void Server::Open(const std::string& uri, std::string text, long long version) {
    Document& doc = documents_[uri];
    const std::string path = PathFromUri(uri);
    // Files are keyed by load::OpenTextKey of their path, the same key Analysis uses in openTexts
    // and uses; other schemes keep the URI as key.
    doc.file = path.empty() ? uri : load::OpenTextKey(path);
    doc.text = std::move(text);
    doc.version = version;
    // The outline is read at once, so completion and hover answer from the new text before any
    // analysis ends.
    doc.outline = std::make_shared<const Outline>(ReadOutline(doc.text));
    // Runs with mutex_ held; Previews takes its own mutex inside.
    FeedPreviews();
    // Only a file can be run: a script is found, and finds its include files, by its path.
    if (path.empty()) return;
    // The open scripts that read this file read the editor's text of it from now on.
    ScheduleUsersOf(doc.file);
    if (!IsIncluded(uri)) Schedule(uri);
}

void Server::Schedule(const std::string& uri) {
    // A URI is queued once; a second schedule before its turn keeps its place, and the analysis
    // then reads the newest text.
    if (std::find(pending_.begin(), pending_.end(), uri) == pending_.end()) pending_.push_back(uri);
    wake_.notify_all();
}

void Server::ScheduleUsersOf(const std::string& file) {
    for (const auto& [uri, doc] : documents_)
        if (doc.file != file && doc.uses.contains(file)) Schedule(uri);
}

bool Server::IsIncluded(const std::string& uri) const {
    const auto found = documents_.find(uri);
    if (found == documents_.end()) return false;
    const std::string& file = found->second.file;
    // Included means another open document, with a different file, used this file in its last
    // analysis.
    return std::any_of(documents_.begin(), documents_.end(),
                       [&](const auto& entry) { return entry.second.file != file && entry.second.uses.contains(file); });
}

void Server::ScheduleChangedOnDisk() {
    for (const auto& [uri, doc] : documents_) {
        const bool changed = std::any_of(doc.stamps.begin(), doc.stamps.end(), [&](const auto& entry) {
            // Runs with mutex_ held, from the analysis loop; any file whose stamp differs from the
            // one taken at analysis reschedules the script.
            return platform::FileStamp(entry.first) != entry.second;
        });
        if (changed) Schedule(uri);
    }
}

void Server::FilesChanged(const Json& params) {
    for (const Json& change : params.value("changes", Json::array())) {
        const std::string path = PathFromUri(change.value("uri", std::string()));
        // Changes on disk reach only the scripts that read the file, not the file's own document.
        if (!path.empty()) ScheduleUsersOf(load::OpenTextKey(path));
    }
}

void Server::Close(const std::string& uri) {
    const auto found = documents_.find(uri);
    if (found == documents_.end()) return;
    // Copied before the erase, as the entry and its sets go away with it.
    const std::set<std::string> published = found->second.published;
    const std::set<std::string> uses = found->second.uses;
    const std::string file = found->second.file;
    documents_.erase(found);
    FeedPreviews();
    // The scripts that read the editor's text of it read the file on disk from now on.
    ScheduleUsersOf(file);
    pending_.erase(std::remove(pending_.begin(), pending_.end(), uri), pending_.end());
    // Every file that held this script's diagnostics is cleared, as no analysis will publish them
    // again.
    for (const std::string& file : published)
        Notify("textDocument/publishDiagnostics", {{"uri", UriFromPath(file)}, {"diagnostics", Json::array()}});
    // Open include files of the closed script that no other open script includes stand alone now.
    for (auto& [other, doc] : documents_)
        if (uses.contains(doc.file) && !IsIncluded(other)) doc.analysis = nullptr, Schedule(other);
}

void Server::AnalysisLoop() {
    while (true) {
        std::string uri;
        {
            std::unique_lock lock(mutex_);
            // When idle for kDiskPollInterval the wait times out and the disk stamps are compared;
            // with work pending, no poll happens.
            while (!ended_ && pending_.empty())
                if (!wake_.wait_for(lock, kDiskPollInterval, [this] { return ended_ || !pending_.empty(); }))
                    ScheduleChangedOnDisk();
            if (ended_) return;
            uri = pending_.front();
            pending_.pop_front();
        }
        // The analysis runs without mutex_, so the reader keeps taking messages and requests
        // meanwhile.
        AnalyseDocument(uri);
    }
}

// The work runs in four phases: a snapshot under the lock, the analysis without it, a commit under
// the lock only if the text's version is unchanged, and publishing without the lock.
void Server::AnalyseDocument(const std::string& uri) {
    AnalysisInput input;
    long long version = 0;
    std::shared_ptr<const Outline> outline;
    std::set<std::string> previousUses;
    {
        const std::lock_guard lock(mutex_);
        const auto found = documents_.find(uri);
        // An include file is analysed through the open scripts that include it.
        if (found == documents_.end() || IsIncluded(uri)) return;
        input.path = found->second.file;
        input.pins = pins_;
        version = found->second.version;
        outline = found->second.outline;
        previousUses = found->second.uses;
        // Every open document's text stands in for its file: the main script and its includes.
        for (const auto& [otherUri, doc] : documents_) input.openTexts[doc.file] = doc.text;
    }
    std::shared_ptr<const Analysis> analysis;
    // The files on disk are stamped before they are read: a change while the analysis runs counts.
    std::map<std::string, std::string> stamps;
    // Open files are read from the editor's text, so they get no stamp, and each file is stamped
    // at most once.
    const auto stamp = [&stamps, &input](const std::string& file) {
        if (!input.openTexts.contains(file) && !stamps.contains(file)) stamps[file] = platform::FileStamp(file);
    };
    // The previous uses are stamped before the run; files first used by this run are stamped after
    // it.
    for (const std::string& file : previousUses) stamp(file);
    try {
        // Alone, an include file is run as a fragment: its own script line is no file name.
        const bool fragment = IsFragment(*outline);
        // Both analysers run on this thread, the toolkit's thread that Fragment.h asks for.
        analysis = std::make_shared<const Analysis>(fragment ? AnalyzeFragment(input, *outline) : Analyze(input));
    } catch (const std::exception& e) {
        // The program's own errors are findings already; anything else must not end the server.
        Analysis failed;
        failed.findings.push_back({input.path, 0, Severity::Error, std::string("the analysis failed: ") + e.what(), {}});
        analysis = std::make_shared<const Analysis>(std::move(failed));
    }
    for (const std::string& file : analysis->uses) stamp(file);

    // Group the findings by file; files that held findings before and hold none now are cleared,
    // and so are open include files of the script (a list published while one stood alone).
    std::unordered_map<std::string, Json> byFile;
    std::set<std::string> previous;
    std::unordered_map<std::string, std::shared_ptr<const Outline>> outlines;
    std::set<std::string> included;
    {
        const std::lock_guard lock(mutex_);
        const auto found = documents_.find(uri);
        // A closed document or a newer version drops this result; the newer text was queued by its
        // didChange.
        if (found == documents_.end() || found->second.version != version) return;  // a newer text is waiting
        Document& doc = found->second;
        const std::set<std::string> usedBefore = std::move(doc.uses);
        doc.analysis = analysis;
        doc.uses = analysis->uses;
        doc.stamps = std::move(stamps);
        previous = doc.published;
        doc.published.clear();
        // Published means every file with a finding, plus each open file the script uses, so Close
        // or a later run can clear them.
        for (const Finding& f : analysis->findings) doc.published.insert(f.file);
        for (auto& [otherUri, other] : documents_) {
            outlines[other.file] = other.outline;
            if (otherUri == uri) continue;
            if (doc.uses.contains(other.file)) {
                // Hovers and definitions in an include file read the run of its script.
                other.analysis = analysis;
                included.insert(other.file);
                doc.published.insert(other.file);
            } else if (usedBefore.contains(other.file) && !IsIncluded(otherUri)) {
                Schedule(otherUri);  // no longer included: it stands alone now
            }
        }
    }
    // A finding in a file that is not open is placed on that file's text on disk, read once per
    // file; an unreadable file gives an outline of an empty text.
    std::unordered_map<std::string, std::shared_ptr<const Outline>> diskOutlines;
    for (const Finding& f : analysis->findings) {
        const Outline* shown = nullptr;
        if (const auto open = outlines.find(f.file); open != outlines.end()) shown = open->second.get();
        else {
            auto& disk = diskOutlines[f.file];
            if (!disk) {
                std::string text;
                try {
                    text = load::ReadScriptText(f.file);
                } catch (const platform::Exception&) {
                }
                disk = std::make_shared<const Outline>(ReadOutline(text));
            }
            shown = disk.get();
        }
        auto& list = byFile[f.file];
        if (list.is_null()) list = Json::array();
        list.push_back(Diagnostic(shown, f, utf8_));
    }
    // Files that held findings before, open include files and the script itself always get a list,
    // empty if need be, so stale diagnostics are cleared.
    for (const std::string& file : previous)
        if (!byFile.contains(file)) byFile[file] = Json::array();
    for (const std::string& file : included)
        if (!byFile.contains(file)) byFile[file] = Json::array();
    if (!byFile.contains(input.path)) byFile[input.path] = Json::array();
    for (auto& [file, diagnostics] : byFile) {
        Json params = {{"uri", UriFromPath(file)}, {"diagnostics", std::move(diagnostics)}};
        // Only the script's own diagnostics carry the version they were computed for.
        if (file == input.path) params["version"] = version;
        Notify("textDocument/publishDiagnostics", std::move(params));
    }
}

void Server::Send(const Json& message) {
    // The reader thread, the analysis thread and the preview reader threads all send, so each
    // message is written whole under writeMutex_.
    const std::lock_guard lock(writeMutex_);
    WriteMessage(out_, message);
}

void Server::Notify(const std::string& method, Json params) {
    Send({{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}});
}

// Requests from the server get ids "qvlc-1", "qvlc-2" and so on; their responses are dropped by
// Handle.
void Server::Ask(const std::string& method, Json params) {
    long long id = 0;
    {
        const std::lock_guard lock(mutex_);
        id = ++asked_;
    }
    Send({{"jsonrpc", "2.0"}, {"id", "qvlc-" + std::to_string(id)}, {"method", method}, {"params", std::move(params)}});
}

// ---- the preview ----

Json Server::Command(const Json& params) {
    const std::string command = params.at("command").get<std::string>();
    const Json arguments = params.value("arguments", Json::array());
    // qvlc.preview takes a document URI; qvlc.previewSelect takes a URI and a position object with
    // a line.
    if (command == kPreviewCommand && arguments.size() >= 1 && arguments[0].is_string()) {
        StartPreview(arguments[0].get<std::string>());
        return nullptr;
    }
    if (command == kPreviewSelectCommand && arguments.size() >= 2 && arguments[0].is_string()) {
        SelectInPreviews(arguments[0].get<std::string>(), arguments[1]);
        return nullptr;
    }
    throw ProtocolError{kInvalidRequest, "unknown command " + command + " or wrong arguments"};
}

// Called without mutex_ held; the preview's edits come back as workspace/applyEdit, which the
// client must support.
void Server::StartPreview(const std::string& uri) {
    std::unique_lock lock(mutex_);
    if (!applyEdits_)
        throw ProtocolError{kInvalidRequest, "the preview needs an editor that applies workspace edits (workspace.applyEdit)"};
    auto found = documents_.find(uri);
    if (found == documents_.end() || PathFromUri(uri).empty())
        throw ProtocolError{kInvalidRequest, "the preview shows a script file open in the editor: " + uri};
    // An include file is shown through an open script that includes it.
    std::string shown = uri;
    // If several open scripts include the file, the last one in URI order is shown.
    for (const auto& [other, doc] : documents_)
        if (doc.file != found->second.file && doc.uses.contains(found->second.file)) shown = other;
    const std::string script = documents_.at(shown).file;
    const Previews::Texts texts = OpenTexts();
    const Previews::Versions versions = OpenVersions();
    // Starting the child and its threads happens outside mutex_; the texts and versions were taken
    // under it.
    lock.unlock();
    try {
        previews_.Open(shown, script, texts, versions);
    } catch (const std::runtime_error& e) {
        // Previews::Open throws std::runtime_error when the program is missing; the editor gets
        // that message as an error reply.
        throw ProtocolError{kInvalidRequest, e.what()};
    }
}

void Server::SelectInPreviews(const std::string& uri, const Json& position) {
    // A missing line throws Json::exception before any lock is taken; Answer's caller turns it
    // into an invalid-request reply.
    const uint32_t line = position.at("line").get<uint32_t>();
    std::vector<std::string> shown;
    std::string object;
    {
        const std::lock_guard lock(mutex_);
        const auto found = documents_.find(uri);
        if (found == documents_.end()) return;
        // Only a line inside an object block selects anything; other lines leave the previews
        // alone.
        const ObjectBlock* block = found->second.outline->ObjectAt(line);
        if (!block) return;
        object = block->name.name;
        // The previews that show this file: its own, and those of the scripts that include it.
        for (const std::string& previewed : previews_.Documents()) {
            const auto doc = documents_.find(previewed);
            if (doc != documents_.end() && (previewed == uri || doc->second.uses.contains(found->second.file)))
                shown.push_back(previewed);
        }
    }
    // Select is called after mutex_ is released; it skips previews that already show the object.
    previews_.Select(shown, object);
}

// Only file documents go to previews, keyed by the same file keys the analysis uses.
Previews::Texts Server::OpenTexts() const {
    Previews::Texts texts;
    for (const auto& [uri, doc] : documents_)
        if (!PathFromUri(uri).empty()) texts[doc.file] = doc.text;
    return texts;
}

Previews::Versions Server::OpenVersions() const {
    Previews::Versions versions;
    for (const auto& [uri, doc] : documents_)
        if (!PathFromUri(uri).empty()) versions[doc.file] = doc.version;
    return versions;
}

void Server::FeedPreviews() {
    // Called with mutex_ held from Open and Close; every running preview gets all open texts
    // again.
    if (previews_.Running()) previews_.Change(OpenTexts(), OpenVersions());
}

// An open document's outline is used when one has the file; otherwise the file is read from disk,
// and a read error gives an empty outline. The URI is filled in either way.
std::shared_ptr<const Outline> Server::OutlineOf(const std::string& file, std::string* uri) {
    {
        const std::lock_guard lock(mutex_);
        for (const auto& [docUri, doc] : documents_)
            if (doc.file == file) {
                if (uri) *uri = docUri;
                return doc.outline;
            }
    }
    if (uri) *uri = UriFromPath(file);
    std::string text;
    try {
        text = platform::ReadWholeFile(file);
    } catch (const platform::Exception&) {
    }
    // The editor shows a file's text without its byte-order mark.
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    return std::make_shared<const Outline>(ReadOutline(text));
}

// Each edit must have been planned on the version the editor holds now. For example, planned on 7
// with the editor at 8 gives null, and the whole edit is dropped. A file that is neither open nor
// versioned in the message passes, as both sides are empty.
Json Server::WorkspaceEdit(const design::PreviewMessage& message) {
    std::map<std::string, Json> byUri;                   // the edits of each document
    std::map<std::string, std::optional<long long>> versionOf;  // its version, when it is open
    // Several edits of one file (an added label's lines) share its outline, read once.
    std::map<std::string, std::pair<std::string, std::shared_ptr<const Outline>>> outlines;  // file -> uri, outline
    for (const design::RangeEdit& e : message.edits) {
        auto [known, added] = outlines.try_emplace(e.file);
        // OutlineOf takes mutex_ itself, so it is called outside the lock, once per file.
        if (added) known->second.second = OutlineOf(e.file, &known->second.first);
        const std::string& uri = known->second.first;
        const std::shared_ptr<const Outline>& outline = known->second.second;
        {
            const std::lock_guard lock(mutex_);
            const auto open = documents_.find(uri);
            const auto planned = message.versions.find(e.file);
            const std::optional<long long> version =
                open == documents_.end() ? std::nullopt : std::optional<long long>(open->second.version);
            const std::optional<long long> plannedOn =
                planned == message.versions.end() ? std::nullopt : std::optional<long long>(planned->second);
            if (version != plannedOn) return nullptr;
            versionOf[uri] = version;
        }
        Json& list = byUri[uri];
        if (list.is_null()) list = Json::array();
        list.push_back({{"range",
                         {{"start", PositionJson(*outline, e.startLine, e.startColumn, utf8_)},
                          {"end", PositionJson(*outline, e.endLine, e.endColumn, utf8_)}}},
                        {"newText", e.text}});
    }
    // Without documentChanges, edits go per URI without versions; otherwise each document names
    // its version, null for a file that is not open.
    if (!versionedEdits_) return {{"changes", byUri}};
    Json documentChanges = Json::array();
    for (auto& [uri, edits] : byUri) {
        const std::optional<long long>& version = versionOf[uri];
        documentChanges.push_back({{"textDocument", {{"uri", uri}, {"version", version ? Json(*version) : Json()}}},
                                   {"edits", std::move(edits)}});
    }
    return {{"documentChanges", std::move(documentChanges)}};
}

// Runs on the preview's reader thread, without mutex_ held.
void Server::PreviewSaid(const std::string& uri, const design::PreviewMessage& message) {
    using Kind = design::PreviewMessage::Kind;
    switch (message.kind) {
        case Kind::kEdits:
            // The editor makes the edits (its undo takes them back); its change comes back as
            // didChange, and the preview runs the new text.
        {
            Json edit = WorkspaceEdit(message);
            if (edit.is_null()) {
                // The text changed while the preview ran the one before: the range may be wrong.
                Notify("window/showMessage", {{"type", kMessageWarning},
                                              {"message", "The preview was behind the editor's text: the change was not made. "
                                                          "Try it again."}});
                return;
            }
            // The result of applyEdit is not awaited; a change the editor makes returns as
            // didChange.
            Ask("workspace/applyEdit", {{"label", "QVLC preview"}, {"edit", std::move(edit)}});
            return;
        }
        case Kind::kSelected: {
            // Selections are shown only if the client supports window/showDocument.
            if (!showDocuments_) return;
            std::string shownUri;
            const std::shared_ptr<const Outline> outline = OutlineOf(message.file, &shownUri);
            uint32_t end = message.line;
            for (const ObjectBlock& block : outline->objects)
                if (block.name.line == message.line) end = block.endLine;
            // A line past the text's end gives column 0.
            const size_t endByte = end < outline->lines.size() ? outline->lines[end].size() : 0;
            Ask("window/showDocument",
                {{"uri", shownUri},
                 {"takeFocus", false},
                 {"selection",
                  {{"start", PositionJson(*outline, message.line, 0, utf8_)}, {"end", PositionJson(*outline, end, endByte, utf8_)}}}});
            return;
        }
        case Kind::kFailed:
            // The message names the previewed document's path.
            Notify("window/showMessage",
                   {{"type", kMessageError}, {"message", "The preview of " + PathFromUri(uri) + " cannot start: " + message.message}});
            return;
        default: return;
    }
}

}  // namespace qvlc::lsp
