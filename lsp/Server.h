#pragma once
// The language server: one thread reads the editor's messages and answers its requests from
// the outline of the current text and the last analysis; the thread that calls Run (the
// toolkit's thread) analyses changed documents one after another and publishes what it found.
#include <condition_variable>
#include <deque>
#include <istream>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <set>
#include <string>
#include <unordered_map>

#include "lsp/Analysis.h"
#include "lsp/Outline.h"
#include "lsp/Preview.h"
#include "lsp/Protocol.h"

namespace qvlc::lsp {

class Server {
public:
    // Every analysis runs with the pinned references (qvlc-lsp --pin REFERENCE=VALUE).
    Server(std::istream& in, std::ostream& out, core::Pins pins = {});
    // Serves until the editor sends "exit" or closes the input; returns the exit code the
    // protocol asks for (0 after a shutdown request, 1 otherwise).
    int Run();

private:
    struct Document {
        std::string file;                             // the file key
        std::string text;                             // the editor's text
        long long version = 0;                        // the editor's version of it
        std::shared_ptr<const Outline> outline;       // of the text
        std::shared_ptr<const Analysis> analysis;     // the last finished analysis that ran it, or null
        std::set<std::string> uses;                   // the files its own last analysis read
        std::map<std::string, std::string> stamps;    // their versions on disk then (platform::FileStamp)
        std::set<std::string> published;              // files that hold diagnostics of it
    };

    void ReadLoop();
    void AnalysisLoop();
    void Handle(const Json& message);
    Json Answer(const std::string& method, const Json& params);
    void Initialize(const Json& params, Json& result);
    void Open(const std::string& uri, std::string text, long long version);
    void Close(const std::string& uri);
    void AnalyseDocument(const std::string& uri);
    // Queues a document's analysis once (a newer text replaces a waiting analysis of the older one).
    void Schedule(const std::string& uri);
    // Queues every open script whose last analysis read the file, besides the file's own document.
    void ScheduleUsersOf(const std::string& file);
    // Whether another open script's last analysis read the document's file: it is analysed
    // through that script.
    bool IsIncluded(const std::string& uri) const;
    void FilesChanged(const Json& params);
    // Queues every open script whose files on disk changed since its analysis: for editors that
    // do not report file changes. Called by the analysis thread while it waits.
    void ScheduleChangedOnDisk();
    void Send(const Json& message);
    void Notify(const std::string& method, Json params);
    // A request to the editor; its answer is read and dropped.
    void Ask(const std::string& method, Json params);
    // workspace/executeCommand: "qvlc.preview" [URI], "qvlc.previewSelect" [URI, POSITION].
    Json Command(const Json& params);
    void StartPreview(const std::string& uri);
    void SelectInPreviews(const std::string& uri, const Json& position);
    // Every open document's text and version, by file key: what the previews show.
    Previews::Texts OpenTexts() const;
    Previews::Versions OpenVersions() const;
    // Sends the previews the open texts.
    void FeedPreviews();
    // What a preview said (on its reading thread): edits become workspace/applyEdit, a selection
    // window/showDocument.
    void PreviewSaid(const std::string& uri, const design::PreviewMessage& message);
    // The edits as the editor takes them; null when a text they were planned on has changed
    // since (the editor's version is another).
    Json WorkspaceEdit(const design::PreviewMessage& edits);
    // The outline of a file: the editor's text when it is open, else the file on disk.
    std::shared_ptr<const Outline> OutlineOf(const std::string& file, std::string* uri);

    std::istream& in_;
    std::ostream& out_;
    const core::Pins pins_;                                 // for every analysis
    std::mutex writeMutex_;                                 // one message at a time on the output
    std::mutex mutex_;                                      // everything below
    std::condition_variable wake_;                          // a document to analyse, or the end
    std::unordered_map<std::string, Document> documents_;   // by URI
    std::deque<std::string> pending_;                       // URIs to analyse, oldest first
    bool initialized_ = false;
    bool shutdown_ = false;                                 // "shutdown" was received
    bool ended_ = false;                                    // "exit" was received or the input ended
    bool utf8_ = false;                                     // the client agreed to UTF-8 columns
    bool watchFiles_ = false;                               // the client takes a file watch registration
    bool applyEdits_ = false;                               // the client applies workspace edits
    bool versionedEdits_ = false;                           // ... and takes them with the documents' versions
    bool showDocuments_ = false;                            // the client shows a document on request
    long long asked_ = 0;                                   // requests sent to the client
    Previews previews_;                                     // the preview windows, by document
};

}  // namespace qvlc::lsp
