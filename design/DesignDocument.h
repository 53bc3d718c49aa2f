#pragma once
// A script opened for design: its files' texts as edited, the run those texts make, and the
// steps that undo and redo the edits. Every change is a set of minimal text edits of the files
// (ScriptEdit.h) followed by a new run of the edited texts, so what the window shows is always
// what the script now says. Nothing is written to disk until Save.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Pins.h"
#include "core/Session.h"
#include "design/ScriptEdit.h"

namespace qvlc::design {

// Which edges of an object a resize handle moves.
struct Handle {
    bool left = false, top = false, right = false, bottom = false;
};

// What the status strip tells of an object.
struct ObjectPlace {
    std::string name;   // the object's name (the form's too)
    std::string block;  // FILE:LINE of its block's opener; "" when it has none
    std::string blockFile;    // the same file (as the session names it) and 1-based line
    uint32_t blockLine = 0;
    int left = 0, top = 0, width = 0, height = 0;
};

class DesignDocument {
public:
    using Texts = std::map<std::string, std::string>;  // file (load::OpenTextKey) -> bytes
    // Where a preview's edits go: to the editor that holds the texts, which sends them back changed.
    using EditSink = std::function<void(const std::vector<TextEdit>&)>;

    // Reads the script and its files and runs them once.
    explicit DesignDocument(std::string scriptName, core::Pins pins = {});
    // A preview of texts an editor holds (files it does not hold are read from disk): every edit
    // goes to the sink instead of into the texts, and undo, redo and saving are the editor's
    // (refused here). Runs the texts once.
    DesignDocument(std::string scriptName, core::Pins pins, Texts texts, EditSink sink);
    ~DesignDocument();
    DesignDocument(const DesignDocument&) = delete;
    DesignDocument& operator=(const DesignDocument&) = delete;

    // The run of the current texts: its window objects are the ones to show.
    const core::Session& Session() const;
    // Why the last run failed (its error line); "" when it succeeded.
    const std::string& Failure() const;
    // The host form of the current run (the window to show), and the end of the run before it,
    // which lives on until the new window has taken the place of its own.
    platform::TForm* Form();
    void DropPreviousRun();
    // The objects that have a block to edit (the form, labels, the memo), in creation order.
    std::vector<std::string> EditableObjects() const;
    ObjectPlace Place(const std::string& object) const;
    // The current run's form (by its name) or one of its controls; null for none of that name.
    const platform::TControl* Find(const std::string& object) const;

    // Each change is one undo step; RefusedEdit when it cannot be written back (nothing changes).
    void SetProperty(const std::string& object, const std::string& property, const std::string& value);
    void Move(const std::string& object, int dx, int dy);
    void Resize(const std::string& object, Handle handle, int dx, int dy);
    // Adds a label after the last create line and its block at the end of the object section;
    // gives its name (Label1, Label2, ...: the first one free).
    std::string AddLabel();

    bool Undo();
    bool Redo();
    // Whether a text differs from its file as last read or saved (a preview's never does: the
    // editor holds its changes).
    bool Modified() const;
    bool IsPreview() const { return static_cast<bool>(sink_); }
    // A preview: the editor's texts now; runs them when they differ from the texts run last.
    // Answers whether it ran.
    bool SetTexts(Texts texts);
    // A file's bytes as the current run read them.
    std::string TextOf(const std::string& file);
    // Writes each changed file atomically. A file changed on disk meanwhile is not written: its
    // text is read again from disk (its edits are dropped) and its name is in the answer; so is a
    // file without edits that changed on disk, which is read again too.
    std::vector<std::string> Save();

private:
    struct Run;

    void Apply(const std::vector<TextEdit>& edits);
    void Rerun();

    std::string scriptName_;
    core::Pins pins_;
    Texts texts_;                // every file the runs read, as edited
    Texts disk_;                 // the same files as last read from or written to disk
    std::vector<Texts> undo_;    // the texts before each step
    std::vector<Texts> redo_;    // the texts of each undone step
    std::unique_ptr<Run> run_;       // the run of texts_
    std::unique_ptr<Run> previous_;  // the run before it, until DropPreviousRun
    EditSink sink_;                  // a preview's editor; empty for a document of files
};

}  // namespace qvlc::design
