#include "design/DesignDocument.h"

#include <algorithm>
#include <set>

#include "app/Driver.h"
#include "core/NativeCode.h"
#include "load/ScriptFiles.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Controls.h"
#include "platform/Text.h"

namespace qvlc::design {

// One run of the texts, with its own session (which owns the run's host form).
struct DesignDocument::Run {
    std::unique_ptr<core::Session> session;
    std::string failure;
};

namespace {

// The line of a native-code marker (its origin), or none.
const core::Line* MarkerLine(const core::Session& session, std::string_view marker) {
    for (const auto& line : session.nativeCode.lines)
        if (line.text == marker) return &line;
    return nullptr;
}

// The leading blanks of a raw line of a file's bytes.
std::string IndentOfLine(const std::string& bytes, uint32_t number) {
    const std::vector<std::string> lines = platform::SplitTextLines(bytes);
    if (number == 0 || number > lines.size()) return {};
    const std::string& line = lines[number - 1];
    return line.substr(0, std::min(line.find_first_not_of(" \t"), line.size()));
}

}  // namespace

DesignDocument::DesignDocument(std::string scriptName, core::Pins pins)
    : scriptName_(std::move(scriptName)), pins_(std::move(pins)) {
    Rerun();
}

DesignDocument::DesignDocument(std::string scriptName, core::Pins pins, Texts texts, EditSink sink)
    : scriptName_(std::move(scriptName)), pins_(std::move(pins)), sink_(std::move(sink)) {
    for (auto& [file, bytes] : texts) texts_[load::OpenTextKey(file)] = std::move(bytes);
    Rerun();
}

DesignDocument::~DesignDocument() = default;

bool DesignDocument::SetTexts(Texts texts) {
    // Files it does not hold are read from disk again by the run.
    Texts keyed;
    for (auto& [file, bytes] : texts) keyed[load::OpenTextKey(file)] = std::move(bytes);
    if (keyed == texts_) return false;
    texts_ = std::move(keyed);
    Rerun();
    return true;
}

const core::Session& DesignDocument::Session() const { return *run_->session; }
const std::string& DesignDocument::Failure() const { return run_->failure; }

void DesignDocument::Rerun() {
    auto run = std::make_unique<Run>();
    run->session.reset(new core::Session(app::NewSession(pins_)));
    core::Session& session = *run->session;
    for (const auto& [file, bytes] : texts_) session.openTexts[file] = bytes;
    // Message boxes of the run are answered at once: the design layer shows the window, not them.
    const platform::MessageRecording quiet([](const std::string&, const std::string&) {});
    try {
        app::StartProgram(session, scriptName_);
    } catch (const platform::Exception& e) {
        run->failure = app::StartupFailureLine(session, e, scriptName_);
    }
    // A failed run's window is never shown: it goes, and the run before it, whose window is still
    // the shown one, lives on until a run that succeeds takes its place.
    if (run_ && !run_->failure.empty() && previous_) run_.reset();
    else previous_ = std::move(run_);
    run_ = std::move(run);
}

platform::TForm* DesignDocument::Form() { return run_->session->hostForm.get(); }

void DesignDocument::DropPreviousRun() { previous_.reset(); }

const platform::TControl* DesignDocument::Find(const std::string& object) const {
    const platform::TForm* form = Session().hostForm.get();
    if (!form) return nullptr;
    if (platform::SameText(object, form->Name())) return form;
    for (const auto* c : form->Controls())
        if (platform::SameText(c->Name(), object)) return c;
    return nullptr;
}

std::vector<std::string> DesignDocument::EditableObjects() const {
    std::vector<std::string> names;
    const platform::TForm* form = Session().hostForm.get();
    if (!form) return names;
    const auto hasBlock = [this](const std::string& name) {
        return MarkerLine(Session(), core::ObjectFrameStart(name)) != nullptr;
    };
    if (hasBlock(form->Name())) names.push_back(form->Name());
    for (const auto* c : form->Controls())
        if (!c->Name().empty() && hasBlock(c->Name())) names.push_back(c->Name());
    return names;
}

ObjectPlace DesignDocument::Place(const std::string& object) const {
    ObjectPlace place;
    place.name = object;
    const platform::TControl* c = Find(object);
    if (!c) return place;
    place.name = c->Name();
    if (const core::Line* opener = MarkerLine(Session(), core::ObjectFrameStart(c->Name()))) {
        place.block = Session().sourceFiles.Describe(opener->origin);
        if (opener->origin.file != 0) place.blockFile = Session().sourceFiles.Name(opener->origin.file);
        place.blockLine = opener->origin.line;
    }
    place.left = c->Left(), place.top = c->Top(), place.width = c->Width(), place.height = c->Height();
    return place;
}

std::string DesignDocument::TextOf(const std::string& file) {
    const std::string key = load::OpenTextKey(file);
    auto it = texts_.find(key);
    // A preview's run read the files the editor does not hold from disk.
    if (it == texts_.end() && sink_) return platform::ReadWholeFile(file);
    if (it == texts_.end()) {
        const std::string bytes = platform::ReadWholeFile(file);
        disk_[key] = bytes;
        it = texts_.emplace(key, bytes).first;
    }
    return it->second;
}

// Edits of one step were all planned on the same run: each file takes them from its last line
// up, so a line number never moves before its own edit.
void DesignDocument::Apply(const std::vector<TextEdit>& edits) {
    if (edits.empty()) return;
    if (sink_) {
        sink_(edits);
        return;
    }
    Texts before = texts_;
    std::vector<TextEdit> ordered(edits.rbegin(), edits.rend());
    std::stable_sort(ordered.begin(), ordered.end(), [](const TextEdit& a, const TextEdit& b) {
        return a.file != b.file ? a.file < b.file : a.line > b.line;
    });
    for (const TextEdit& edit : ordered) {
        const std::string bytes = TextOf(edit.file);
        texts_[load::OpenTextKey(edit.file)] = ApplyEdit(bytes, edit);
    }
    // A file read for this step was as on disk before it.
    for (const auto& entry : texts_)
        if (!before.count(entry.first)) before[entry.first] = disk_[entry.first];
    undo_.push_back(std::move(before));
    redo_.clear();
    Rerun();
}

void DesignDocument::SetProperty(const std::string& object, const std::string& property, const std::string& value) {
    const platform::TControl* c = Find(object);
    if (!c) throw RefusedEdit("there is no object \"" + object + "\"");
    Apply({PlanPropertyEdit(Session(), *c, property, value)});
}

void DesignDocument::Move(const std::string& object, int dx, int dy) {
    const platform::TControl* c = Find(object);
    if (!c) throw RefusedEdit("there is no object \"" + object + "\"");
    std::vector<TextEdit> edits;
    if (dx != 0) edits.push_back(PlanPropertyEdit(Session(), *c, "left", std::to_string(c->Left() + dx)));
    if (dy != 0) edits.push_back(PlanPropertyEdit(Session(), *c, "top", std::to_string(c->Top() + dy)));
    Apply(edits);
}

void DesignDocument::Resize(const std::string& object, Handle handle, int dx, int dy) {
    const platform::TControl* c = Find(object);
    if (!c) throw RefusedEdit("there is no object \"" + object + "\"");
    std::vector<TextEdit> edits;
    const auto plan = [&](const char* property, int value) {
        edits.push_back(PlanPropertyEdit(Session(), *c, property, std::to_string(value)));
    };
    if (handle.left && dx != 0) plan("left", c->Left() + dx), plan("width", std::max(1, c->Width() - dx));
    if (handle.right && dx != 0) plan("width", std::max(1, c->Width() + dx));
    if (handle.top && dy != 0) plan("top", c->Top() + dy), plan("height", std::max(1, c->Height() - dy));
    if (handle.bottom && dy != 0) plan("height", std::max(1, c->Height() + dy));
    Apply(edits);
}

std::string DesignDocument::AddLabel() {
    const core::Line* itemsEnd = MarkerLine(Session(), core::kEndItems);
    const core::Line* objectsEnd = MarkerLine(Session(), core::kEndObjects);
    if (!itemsEnd || !objectsEnd || itemsEnd->origin.file == 0 || objectsEnd->origin.file == 0)
        throw RefusedEdit("the script has no $ITEMS and $OBJECTS blocks to add a label to");
    std::set<std::string> taken;
    for (const auto& line : Session().nativeCode.creationTable)
        taken.insert(platform::LowerCase(line.text.str().substr(0, line.text.str().find("::"))));
    std::string name;
    for (int n = 1; name.empty() || taken.count(platform::LowerCase(name)); ++n) name = "Label" + std::to_string(n);

    const auto& files = Session().sourceFiles;
    const std::string itemsFile = files.Name(itemsEnd->origin.file), objectsFile = files.Name(objectsEnd->origin.file);
    const std::string itemsIndent = IndentOfLine(TextOf(itemsFile), itemsEnd->origin.line) + "    ";
    const std::string blockIndent = IndentOfLine(TextOf(objectsFile), objectsEnd->origin.line) + "    ";
    Apply({{itemsFile, itemsEnd->origin.line, true, itemsIndent + "create label [" + name + "];"},
           {objectsFile, objectsEnd->origin.line, true, blockIndent + name + " {"},
           {objectsFile, objectsEnd->origin.line, true, blockIndent + "    property title=" + name + ";"},
           {objectsFile, objectsEnd->origin.line, true, blockIndent + "}"}});
    return name;
}

namespace {

// The editor holds a preview's texts, and with them its undo and its files.
constexpr const char* kEditorOwnsText = "a preview's script is the editor's: undo, redo and save it there";

}  // namespace

bool DesignDocument::Undo() {
    if (sink_) throw RefusedEdit(kEditorOwnsText);
    if (undo_.empty()) return false;
    redo_.push_back(texts_);
    texts_ = std::move(undo_.back());
    undo_.pop_back();
    Rerun();
    return true;
}

bool DesignDocument::Redo() {
    if (sink_) throw RefusedEdit(kEditorOwnsText);
    if (redo_.empty()) return false;
    undo_.push_back(texts_);
    texts_ = std::move(redo_.back());
    redo_.pop_back();
    Rerun();
    return true;
}

bool DesignDocument::Modified() const {
    if (sink_) return false;
    for (const auto& [file, bytes] : texts_) {
        const auto it = disk_.find(file);
        if (it == disk_.end() || it->second != bytes) return true;
    }
    return false;
}

std::vector<std::string> DesignDocument::Save() {
    if (sink_) throw RefusedEdit(kEditorOwnsText);
    std::vector<std::string> changedOnDisk;
    for (auto& [file, bytes] : texts_) {
        std::string& disk = disk_[file];
        if (bytes == disk) {
            // Nothing of ours to write: a newer text on disk (fixed in an editor meanwhile) is read;
            // a file gone from disk stays as it was read (the run that needs it tells).
            if (!platform::FileExists(file)) continue;
            if (std::string now = platform::ReadWholeFile(file); now != disk) {
                disk = bytes = std::move(now);
                changedOnDisk.push_back(file);
            }
            continue;
        }
        if (SaveAtomically(file, disk, bytes)) {
            disk = bytes;
            continue;
        }
        changedOnDisk.push_back(file);
        disk = bytes = platform::ReadWholeFile(file);
    }
    if (!changedOnDisk.empty()) Rerun();
    return changedOnDisk;
}

}  // namespace qvlc::design
