#include "lsp/Server.h"

#include <algorithm>
#include <thread>

#include "load/ScriptFiles.h"
#include "lsp/Features.h"
#include "platform/Errors.h"

namespace qvlc::lsp {

namespace {

constexpr const char* kServerName = "qvlc-lsp";
// Error codes of the protocol.
constexpr int kParseError = -32700;
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;
constexpr int kServerNotInitialized = -32002;
// Full-text synchronisation: every change sends the whole text.
constexpr int kSyncFull = 1;

struct ProtocolError {
    int code;
    std::string message;
};

Json Capabilities(bool utf8) {
    return {
        {"positionEncoding", utf8 ? "utf-8" : "utf-16"},
        {"textDocumentSync", {{"openClose", true}, {"change", kSyncFull}, {"save", {{"includeText", false}}}}},
        {"completionProvider", {{"triggerCharacters", {"$", ".", " "}}, {"resolveProvider", false}}},
        {"hoverProvider", true},
        {"definitionProvider", true},
        {"documentSymbolProvider", true},
    };
}

bool ClientTakesUtf8(const Json& params) {
    const Json* encodings = nullptr;
    if (params.contains("capabilities") && params["capabilities"].contains("general"))
        if (const Json& general = params["capabilities"]["general"]; general.contains("positionEncodings"))
            encodings = &general["positionEncodings"];
    if (!encodings || !encodings->is_array()) return false;
    return std::find(encodings->begin(), encodings->end(), Json("utf-8")) != encodings->end();
}

Position PositionOf(const Json& params) {
    const Json& p = params.at("position");
    return {p.at("line").get<uint32_t>(), p.at("character").get<uint32_t>()};
}

std::string UriOf(const Json& params) { return params.at("textDocument").at("uri").get<std::string>(); }

Json Diagnostic(const Outline* outline, const Finding& f, bool utf8) {
    const Json range = outline ? LineRange(*outline, f.line, utf8)
                               : Json{{"start", {{"line", f.line}, {"character", 0}}}, {"end", {{"line", f.line}, {"character", 0}}}};
    Json diagnostic{{"range", range}, {"severity", static_cast<int>(f.severity)}, {"source", "qvlc"}, {"message", f.message}};
    if (!f.suggestion.empty()) diagnostic["data"] = {{"suggestion", f.suggestion}};
    return diagnostic;
}

}  // namespace

int Server::Run() {
    // A tied input stream flushes the output before every read, from the reading thread and
    // outside the write lock: that would race with the analysis thread's messages.
    in_.tie(nullptr);
    std::thread reader([this] { ReadLoop(); });
    AnalysisLoop();
    reader.join();
    return shutdown_ ? 0 : 1;
}

void Server::ReadLoop() {
    while (true) {
        const std::optional<std::string> body = ReadMessage(in_);
        if (!body) break;
        Json message;
        try {
            message = Json::parse(*body);
        } catch (const Json::parse_error& e) {
            Send({{"jsonrpc", "2.0"}, {"id", nullptr}, {"error", {{"code", kParseError}, {"message", e.what()}}}});
            continue;
        }
        Handle(message);
        const std::lock_guard lock(mutex_);
        if (ended_) break;
    }
    const std::lock_guard lock(mutex_);
    ended_ = true;
    wake_.notify_all();
}

void Server::Handle(const Json& message) {
    if (!message.is_object() || !message.contains("method")) return;  // a response to nothing we asked
    const std::string method = message["method"].get<std::string>();
    const Json params = message.value("params", Json::object());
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
    if (method == "exit") {
        const std::lock_guard lock(mutex_);
        ended_ = true;
        wake_.notify_all();
        return nullptr;
    }
    std::unique_lock lock(mutex_);
    if (method == "initialize") {
        Json result;
        Initialize(params, result);
        return result;
    }
    if (!initialized_) throw ProtocolError{kServerNotInitialized, "the server is not initialized"};
    if (shutdown_) throw ProtocolError{kInvalidRequest, "the server is shutting down"};
    if (method == "initialized" || method == "$/cancelRequest" || method == "$/setTrace" ||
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
    if (method == "textDocument/didChange") {
        const Json& changes = params.at("contentChanges");
        if (changes.empty()) return nullptr;
        Open(UriOf(params), changes.back().at("text").get<std::string>(), params.at("textDocument").value("version", 0LL));
        return nullptr;
    }
    if (method == "textDocument/didSave") {
        const std::string uri = UriOf(params);
        const auto found = documents_.find(uri);
        const bool runnable = found != documents_.end() && !PathFromUri(uri).empty();
        if (runnable && std::find(pending_.begin(), pending_.end(), uri) == pending_.end())
            pending_.push_back(uri), wake_.notify_all();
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
    result = {{"capabilities", Capabilities(utf8_)}, {"serverInfo", {{"name", kServerName}}}};
}

void Server::Open(const std::string& uri, std::string text, long long version) {
    Document& doc = documents_[uri];
    const std::string path = PathFromUri(uri);
    doc.file = path.empty() ? uri : load::OpenTextKey(path);
    doc.text = std::move(text);
    doc.version = version;
    doc.outline = std::make_shared<const Outline>(ReadOutline(doc.text));
    // Only a file can be run: a script is found, and finds its include files, by its path.
    if (path.empty()) return;
    // A newer text replaces a waiting analysis of the older one.
    if (std::find(pending_.begin(), pending_.end(), uri) == pending_.end()) pending_.push_back(uri);
    wake_.notify_all();
}

void Server::Close(const std::string& uri) {
    const auto found = documents_.find(uri);
    if (found == documents_.end()) return;
    const std::set<std::string> published = found->second.published;
    documents_.erase(found);
    pending_.erase(std::remove(pending_.begin(), pending_.end(), uri), pending_.end());
    for (const std::string& file : published)
        Notify("textDocument/publishDiagnostics", {{"uri", UriFromPath(file)}, {"diagnostics", Json::array()}});
}

void Server::AnalysisLoop() {
    while (true) {
        std::string uri;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return ended_ || !pending_.empty(); });
            if (ended_) return;
            uri = pending_.front();
            pending_.pop_front();
        }
        AnalyseDocument(uri);
    }
}

void Server::AnalyseDocument(const std::string& uri) {
    AnalysisInput input;
    long long version = 0;
    {
        const std::lock_guard lock(mutex_);
        const auto found = documents_.find(uri);
        if (found == documents_.end()) return;
        input.path = found->second.file;
        input.pins = pins_;
        version = found->second.version;
        // Every open document's text stands in for its file: the main script and its includes.
        for (const auto& [otherUri, doc] : documents_) input.openTexts[doc.file] = doc.text;
    }
    std::shared_ptr<const Analysis> analysis;
    try {
        analysis = std::make_shared<const Analysis>(Analyze(input));
    } catch (const std::exception& e) {
        // The program's own errors are findings already; anything else must not end the server.
        Analysis failed;
        failed.findings.push_back({input.path, 0, Severity::Error, std::string("the analysis failed: ") + e.what(), {}});
        analysis = std::make_shared<const Analysis>(std::move(failed));
    }

    // Group the findings by file; files that held findings before and hold none now are cleared.
    std::unordered_map<std::string, Json> byFile;
    std::set<std::string> previous;
    std::unordered_map<std::string, std::shared_ptr<const Outline>> outlines;
    {
        const std::lock_guard lock(mutex_);
        const auto found = documents_.find(uri);
        if (found == documents_.end() || found->second.version != version) return;  // a newer text is waiting
        found->second.analysis = analysis;
        previous = found->second.published;
        found->second.published.clear();
        for (const Finding& f : analysis->findings) found->second.published.insert(f.file);
        for (const auto& [otherUri, doc] : documents_) outlines[doc.file] = doc.outline;
    }
    std::unordered_map<std::string, std::shared_ptr<const Outline>> diskOutlines;
    for (const Finding& f : analysis->findings) {
        const Outline* outline = nullptr;
        if (const auto open = outlines.find(f.file); open != outlines.end()) outline = open->second.get();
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
            outline = disk.get();
        }
        auto& list = byFile[f.file];
        if (list.is_null()) list = Json::array();
        list.push_back(Diagnostic(outline, f, utf8_));
    }
    for (const std::string& file : previous)
        if (!byFile.contains(file)) byFile[file] = Json::array();
    if (!byFile.contains(input.path)) byFile[input.path] = Json::array();
    for (auto& [file, diagnostics] : byFile) {
        Json params = {{"uri", UriFromPath(file)}, {"diagnostics", std::move(diagnostics)}};
        if (file == input.path) params["version"] = version;
        Notify("textDocument/publishDiagnostics", std::move(params));
    }
}

void Server::Send(const Json& message) {
    const std::lock_guard lock(writeMutex_);
    WriteMessage(out_, message);
}

void Server::Notify(const std::string& method, Json params) {
    Send({{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}});
}

}  // namespace qvlc::lsp
