// Design edits become the smallest text edits of the script as written: the line that set a
// value changes in place, in its own file, and every other byte stays; a value no line set
// gets a line at the end of its object's block; what cannot be written back is refused with
// the line that prevents it. Each case runs the script, plans the edit, applies it and
// compares the whole file byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "app/Driver.h"
#include "design/ScriptEdit.h"
#include "platform/Controls.h"
#include "tests/TestSupport.h"
#include "tools/InspectReport.h"

using namespace testing_support;
using qvlc::design::TextEdit;

namespace {

const std::string kHeader = "#PROJECT REF=\"demo\" VERSION=\"1.0\"\nscript demo;\n";

// The window or its control of that name.
const qvlc::platform::TControl* Find(const qvlc::core::Session& session, const std::string& name) {
    const qvlc::platform::TForm* form = session.hostForm.get();
    if (!form || name.empty()) return form;
    for (const auto* c : form->Controls())
        if (c->Name() == name) return c;
    return nullptr;
}

struct Planned {
    TextEdit edit;
    std::string refusal;
};

// Runs demo.qvs of the folder and plans the edit of the object's property.
Planned Plan(const TempDir& dir, const std::string& object, const std::string& property, const std::string& value) {
    FreshProgram();
    qvlc::core::Session session = qvlc::app::NewSession();
    const auto outcome = qvlc::tools::InspectRun(session, dir.Path() + "/demo.qvs");
    EXPECT_EQ(outcome.exitCode, 0);
    const auto* control = Find(session, object);
    EXPECT_NE(control, nullptr) << object;
    Planned planned;
    if (!control) return planned;
    try {
        planned.edit = qvlc::design::PlanPropertyEdit(session, *control, property, value);
    } catch (const qvlc::design::RefusedEdit& e) {
        planned.refusal = e.what();
    }
    FreshProgram();
    return planned;
}

std::string FileOf(const TempDir& dir, const TextEdit& edit) {
    return std::filesystem::path(edit.file).is_absolute() ? edit.file : dir.Path() + "/" + edit.file;
}

struct EditCase {
    const char* what;
    std::string script;   // demo.qvs
    std::string include;  // parts.qvs, when not empty
    std::string object, property, value;
    std::string edited;  // the edited file's whole bytes
    const char* file;    // the file that changes
};

// Test names say what the case is.
void PrintTo(const EditCase& c, std::ostream* out) { *out << c.what; }

class DesignEdits : public testing::TestWithParam<EditCase> {};

TEST_P(DesignEdits, ChangeOnlyTheValueOfTheLineThatSetIt) {
    const EditCase& c = GetParam();
    TempDir dir;
    dir.WriteIcon();
    dir.Write("demo.qvs", c.script);
    if (!c.include.empty()) dir.Write("parts.qvs", c.include);
    const Planned planned = Plan(dir, c.object, c.property, c.value);
    ASSERT_EQ(planned.refusal, "");
    EXPECT_EQ(std::filesystem::path(planned.edit.file).filename().string(), c.file);
    const std::string path = FileOf(dir, planned.edit);
    const std::string before = ReadTextFile(path);
    const std::string after = qvlc::design::ApplyEdit(before, planned.edit);
    EXPECT_EQ(after, c.edited);
    ASSERT_TRUE(qvlc::design::SaveAtomically(path, before, after));
    EXPECT_EQ(ReadTextFile(path), c.edited);
}

const std::string kItems = "$ITEMS {\n    create form [Main];\n    create label [L];\n}\n";

const EditCase kEdits[] = {
    {"a label's left, in place",
     kHeader + kItems + "$OBJECTS {\n    L {\n        property left=10;\n        property top=20;\n    }\n}\n", "",
     "L", "left", "40",
     kHeader + kItems + "$OBJECTS {\n    L {\n        property left=40;\n        property top=20;\n    }\n}\n",
     "demo.qvs"},
    {"a remark after the line, CR LF endings and a byte-order mark stay",
     "\xEF\xBB\xBF#PROJECT REF=\"demo\" VERSION=\"1.0\"\r\nscript demo;\r\n$ITEMS {\r\n create form [Main];\r\n"
     " create label [L];\r\n}\r\n$OBJECTS {\r\n L {\r\n\tproperty top=5; // from the top\r\n }\r\n}\r\n",
     "", "L", "top", "125",
     "\xEF\xBB\xBF#PROJECT REF=\"demo\" VERSION=\"1.0\"\r\nscript demo;\r\n$ITEMS {\r\n create form [Main];\r\n"
     " create label [L];\r\n}\r\n$OBJECTS {\r\n L {\r\n\tproperty top=125; // from the top\r\n }\r\n}\r\n",
     "demo.qvs"},
    {"the window's title, written as the user typed it",
     kHeader + kItems + "$OBJECTS {\n    Main {\n        property title=Demo;\n    }\n}\n", "", "", "title",
     "My Window",
     kHeader + kItems + "$OBJECTS {\n    Main {\n        property title=My Window;\n    }\n}\n", "demo.qvs"},
    {"a caption from a variable changes the declaration, quotes kept",
     kHeader + "$VAR {\n    t=\"Hello\" as String;\n}\n" + kItems +
         "$OBJECTS {\n    L {\n        property title=$t;\n    }\n}\n",
     "", "L", "title", "Good bye",
     kHeader + "$VAR {\n    t=\"Good bye\" as String;\n}\n" + kItems +
         "$OBJECTS {\n    L {\n        property title=$t;\n    }\n}\n",
     "demo.qvs"},
    {"a property set in an include file is changed there",
     kHeader + kItems + "$OBJECTS {\n    L {\n        $INCLUDE {\n            (in \"parts.qvs\");\n        }\n    }\n}\n",
     "script demo;\n  property left=3;\n", "L", "left", "33", "script demo;\n  property left=33;\n", "parts.qvs"},
    {"a property no line set is added at the end of the block, indented as its lines",
     kHeader + kItems + "$OBJECTS {\n  L {\n\tproperty left=1;\n  }\n}\n", "", "L", "top", "8",
     kHeader + kItems + "$OBJECTS {\n  L {\n\tproperty left=1;\n\tproperty top=8;\n  }\n}\n", "demo.qvs"},
    {"a block with no property line gets one a step inside its opener",
     kHeader + kItems + "$OBJECTS {\n    L {\n    }\n}\n", "", "L", "width", "90",
     kHeader + kItems + "$OBJECTS {\n    L {\n        property width=90;\n    }\n}\n", "demo.qvs"},
    {"the last of two lines is the one that counts",
     kHeader + kItems + "$OBJECTS {\n    L {\n        property left=1;\n        property left=2;\n    }\n}\n", "", "L",
     "left", "5",
     kHeader + kItems + "$OBJECTS {\n    L {\n        property left=1;\n        property left=5;\n    }\n}\n",
     "demo.qvs"},
};

INSTANTIATE_TEST_SUITE_P(Script, DesignEdits, testing::ValuesIn(kEdits));

// The text with the folder in front of each mention of the file name left out: what stands
// between the last blank, quote or parenthesis before the name and the separator before it.
std::string WithoutFolder(std::string text, const std::string& name) {
    for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
        if (at == 0 || (text[at - 1] != '/' && text[at - 1] != '\\')) continue;
        const size_t start = text.find_last_of(" \"(", at - 1);
        const size_t from = start == std::string::npos ? 0 : start + 1;
        text.erase(from, at - from);
        at = from;
    }
    return text;
}

struct RefusalCase {
    const char* what;
    std::string script;
    std::string object, property;
    std::string message;  // the whole refusal, with the line that prevents the edit
    std::string include;  // parts.qvs, when not empty
};

// Test names say what the case is.
void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.what; }

class DesignRefusals : public testing::TestWithParam<RefusalCase> {};

TEST_P(DesignRefusals, NameTheLineThatPreventsTheEdit) {
    const RefusalCase& c = GetParam();
    TempDir dir;
    dir.WriteIcon();
    const std::string path = dir.Write("demo.qvs", c.script);
    if (!c.include.empty()) dir.Write("parts.qvs", c.include);
    const Planned planned = Plan(dir, c.object, c.property, "x");
    // The script's folder, as the system writes it ("/" on Linux, "\\" on Windows), is not compared.
    const std::string message = WithoutFolder(WithoutFolder(planned.refusal, "demo.qvs"), "parts.qvs");
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(ReadTextFile(path), c.script);
    if (!c.include.empty()) {
        EXPECT_EQ(ReadTextFile(dir.Path() + "/parts.qvs"), c.include);
    }
}

const RefusalCase kRefusals[] = {
    {"a library reference",
     kHeader + kItems + "$OBJECTS {\n    L {\n        property title=$system.datetime.date;\n    }\n}\n", "L", "title",
     "the title comes from the reference \"$system.datetime.date\" (demo.qvs:9); it cannot be changed here", ""},
    {"a variable whose value is a reference",
     kHeader + "$VAR {\n    d=$system.datetime.date;\n}\n" + kItems +
         "$OBJECTS {\n    L {\n        property title=$d;\n    }\n}\n",
     "L", "title",
     "the variable's value comes from the reference \"$system.datetime.date\" (demo.qvs:4); it cannot be changed here",
     ""},
    {"a caption built by two lines",
     kHeader + kItems + "$OBJECTS {\n    L {\n        property title=a;\n        property +title=b;\n    }\n}\n", "L",
     "title", "the title is built by more than one line (\"+title\" at demo.qvs:10); it cannot be changed here", ""},
    {"a line an include file applies to two labels",
     kHeader + "$ITEMS {\n    create form [Main];\n    create label [L];\n    create label [M];\n}\n" +
         "$OBJECTS {\n    L {\n        $INCLUDE {\n            (in \"parts.qvs\");\n        }\n    }\n"
         "    M {\n        $INCLUDE {\n            (in \"parts.qvs\");\n        }\n    }\n}\n",
     "M", "left",
     "the line parts.qvs:2 sets the left of \"L\" too (its file is included more than once); it cannot be changed here",
     "script demo;\n  property left=3;\n"},
};

INSTANTIATE_TEST_SUITE_P(Script, DesignRefusals, testing::ValuesIn(kRefusals));

// A file changed on disk after the edit was planned is not overwritten.
TEST(DesignSave, LeavesAFileChangedMeanwhileAsItIs) {
    TempDir dir;
    const std::string path = dir.Write("demo.qvs", "changed by the editor\n");
    EXPECT_FALSE(qvlc::design::SaveAtomically(path, "what the design mode read\n", "edited\n"));
    EXPECT_EQ(ReadTextFile(path), "changed by the editor\n");
    EXPECT_TRUE(qvlc::design::SaveAtomically(path, "changed by the editor\n", "edited\n"));
    EXPECT_EQ(ReadTextFile(path), "edited\n");
    // Nothing is left beside it.
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path())) ++files;
    EXPECT_EQ(files, 1u);
}

}  // namespace
