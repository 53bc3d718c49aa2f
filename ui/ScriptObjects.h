#pragma once
// The script's window objects: the form, labels and the memo, configured by the
// property lines of their object blocks.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/Session.h"
#include "platform/Controls.h"

namespace qvlc::ui {

using core::LineList;

// The objects a create or new line makes.
enum class ObjectKind { Form, Label, Memo };
// The object a kind word makes (any letter case); none for a word that makes nothing.
std::optional<ObjectKind> KindOfWord(const std::string& word);
// Every kind word, lower case, with its object (editor completion).
std::vector<std::pair<std::string, ObjectKind>> ObjectKindWords();

// What a property line can set on an object, from the property tables (editor completion and hovers).
struct PropertyHelp {
    std::string name;    // as written after "property "
    std::string values;  // the values it takes
    std::string effect;  // what it does
};
std::vector<PropertyHelp> DescribeProperties(ObjectKind kind);

// Makes the object of a create or new line (a label or the memo); its block is read from
// the native code's object blocks.
void CreateScriptObject(core::Session& session, const core::NativeCode& nativeCode, const std::string& kind,
                        const std::string& name);
// The form object: names the window, applies its block from the form section of the lines,
// builds the host menu; objects made after it live in the window.
void SetupScriptForm(core::Session& session, platform::TForm& window, const std::string& name,
                     const core::BlockView& formSection);
void ApplyFormBlock(core::Session& session, const std::string& name, const core::BlockView& formSection);
void SetFormProperty(core::Session& session, const std::string& text);

void CreateLabelObject(core::Session& session, const std::string& name, const core::NativeCode& nativeCode);
void ApplyLabelBlock(core::Session& session, platform::TLabel& label, const core::BlockView& blocks);
void SetLabelProperty(core::Session& session, platform::TLabel& label, const std::string& text);
void CreateMemoObject(core::Session& session, const core::NativeCode& nativeCode);
void ApplyMemoBlock(core::Session& session, platform::TMemo& memo, const core::NativeCode& nativeCode);
void SetMemoProperty(core::Session& session, platform::TMemo& memo, const std::string& text);
// Lint, once the objects are made: a visible memo fills the client area and hides every label
// of its window; named at the memo's create line.
void ReportHiddenLabels(core::Session& session, const core::LineOrigin& memoLine);
// "load __NATIVECODE__" adds the native code, "load __LINKEDCODE__" the session's linked code.
void LoadMemoCode(core::Session& session, platform::TMemo& memo, const LineList& nativeCode, const std::string& keyword);

}  // namespace qvlc::ui
