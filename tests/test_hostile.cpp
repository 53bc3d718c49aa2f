// Hostile inputs through qvlc-inspect: whatever a script or an included file holds, the
// program runs it (exit code 0) or ends with a clear start-up failure (exit code 1 and
// the exact error). One row per input; big inputs are made here, not kept in the tree.
//
// Each child runs under a 2 GiB address-space limit (not under AddressSanitizer, which
// reserves far more address space than it uses) and is killed after a generous while,
// so a hang fails its row instead of stalling the suite. QVLC_HOSTILE_MEASURE=1 prints
// each row's peak memory and time (for the record, never asserted).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>

#include "tests/InspectSupport.h"
#include "tests/TestSupport.h"

using namespace testing_support;
using namespace std::string_literals;

namespace {

#if defined(__SANITIZE_ADDRESS__)
// GCC defines __SANITIZE_ADDRESS__ when building with -fsanitize=address, and Clang reports the
// same through __has_feature(address_sanitizer). RunHostile reads this flag to decide whether to
// wrap the child in prlimit, so a build with neither macro always gets the address-space cap.
constexpr bool kUnderAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kUnderAddressSanitizer = true;
#else
constexpr bool kUnderAddressSanitizer = false;
#endif
#else
constexpr bool kUnderAddressSanitizer = false;
#endif

// Kept as a string because it is pasted straight into the shell line after prlimit --as=, which
// takes bytes: 2147483648 is 2^31. A child that tries to allocate beyond it gets an allocation
// failure instead of taking the machine's memory.
constexpr const char* kAddressSpaceLimit = "2147483648";  // 2 GiB
// Seconds for timeout -s KILL. SIGKILL cannot be caught, so a child that runs this long leaves no
// JSON behind, and the empty-report assertion in the test then fails that row.
constexpr const char* kKillAfterSeconds = "120";           // only a hang gets anywhere near this
// The text the program puts in its report's messages when a script's name line does not match its
// file. BreaksNamespaceRule expects exactly this one message and nothing else.
constexpr const char* kNamespaceMessage = "Namespace is no same name as filename without extension!";

// ---- building scripts ----

std::string Repeat(const std::string& s, size_t n) {
    // Reserving the full size up front keeps the loop to one allocation, which matters for outputs
    // such as Repeat("$VAR {\n", 100000) of 700000 bytes; with n of zero the result is empty.
    std::string out;
    out.reserve(s.size() * n);
    for (size_t i = 0; i < n; ++i) out += s;
    return out;
}

// Bytes of every value 0..255 in a fixed pseudo-random order.
std::string BinaryBytes(size_t n) {
    // Starts as n zero bytes, and the loop overwrites every one of them, so the NUL bytes in the
    // result come only from the generator.
    std::string out(n, '\0');
    // A fixed seed gives the same bytes on every run, so a failing binary row can be reproduced
    // exactly.
    uint32_t seed = 12345;
    for (auto& c : out) {
        // A linear congruential step: uint32_t arithmetic wraps modulo 2^32, and the next line
        // keeps only the top 8 bits, which vary more than the low bits of such a generator.
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 24);
    }
    return out;
}

// A script named hostile with a VAR section, the form Main and its objects.
std::string Script(const std::string& vars, const std::string& items, const std::string& objects) {
    // The name line reads "hostile" to match hostile.qvs, which Files::Main writes, so only the
    // rows meant to break that rule report the namespace message. The form Main is always created
    // first in $ITEMS, and the caller's items follow it. Each caller-supplied part must end in its
    // own newline.
    return "script hostile;\n$VAR {\n" + vars + "}\n$ITEMS {\ncreate form [Main];\n" + items + "}\n$OBJECTS {\n" +
           objects + "}\n$SHOWFORM;\n";
}
// Creates one label L and puts the given property lines inside its object block. LabelCaption and
// FirstControl(…, "TLabel") read that label back.
std::string LabelScript(const std::string& propertyLines) {
    return Script("", "create label [L];\n", "L {\n" + propertyLines + "}\n");
}
// The memo is always named infomemo. Its block takes both property lines and command lines such as
// load, clear and file.
std::string MemoScript(const std::string& blockLines) {
    return Script("", "create sysmemo [infomemo];\n", "infomemo {\n" + blockLines + "}\n");
}
// Property lines go to the form itself, so the report's window object (caption, position) shows
// their effect.
std::string FormScript(const std::string& propertyLines) { return Script("", "", "Main {\n" + propertyLines + "}\n"); }
// Only declarations; the form Main is still created, so a script built here runs to $SHOWFORM.
std::string VarScript(const std::string& vars) { return Script(vars, "", ""); }

// An include block with one entry per name.
std::string IncludeBlock(const std::vector<std::string>& names) {
    // Each name is pasted between the quotes as it stands, with no escaping. The rows use this to
    // produce odd entries like "", "/" and "..".
    std::string out = "$INCLUDE {\n";
    for (const auto& name : names) out += "[in \"" + name + "\"];\n";
    return out + "}\n";
}

// ---- the table ----

struct Files {
    // A reference, so a Files must not outlive the TempDir it was made from. The test builds both
    // in the same scope.
    const TempDir& dir;
    void Add(const std::string& name, const std::string& bytes) const { dir.Write(name, bytes); }
    // hostile.qvs is the path RunHostile is always given, so every row that runs a script must
    // call Main, or create that name some other way, as the pipe row does.
    void Main(const std::string& bytes) const { Add("hostile.qvs", bytes); }
    // Joins with a plain slash. Rows use it for mkfifo and create_directories, which need full
    // paths rather than names relative to the test's own working folder.
    std::string Path(const std::string& name) const { return dir.Path() + "/" + name; }
};

struct Expected {
    // Compared with the child's real exit status, independent of what the report says.
    int exitCode = 0;
    std::string errorType;     // empty: the run ends without an error
    std::string errorMessage;  // "{dir}" stands for the script folder; empty: not checked
    // nullopt leaves the report's messages unchecked, while an empty vector would demand that
    // there be none.
    std::optional<std::vector<std::string>> messages;  // checked when given
};

struct Row {
    // Also the gtest parameter name given by the generator in INSTANTIATE_TEST_SUITE_P, so it must
    // be unique across all groups and hold only letters, digits and underscores.
    std::string name;
    // Writes the script and any helper files into the row's fresh folder before the program
    // starts.
    std::function<void(const Files&)> make;
    Expected expected;
    std::function<void(const QJsonObject& report)> check;  // further checks, may be empty
};

// Exit code 0 and no error object. Messages are not looked at.
Expected Runs() { return {}; }
// Aggregate order is exitCode, errorType, errorMessage, messages: a clean run whose messages must
// match exactly.
Expected RunsWithMessages(std::vector<std::string> messages) { return {0, "", "", std::move(messages)}; }
Expected BreaksNamespaceRule() { return RunsWithMessages({kNamespaceMessage}); }
// Start-up failures of the loader: exit code 1, type ELoadError and the exact text, with {dir}
// filled in by the test.
Expected LoadFails(std::string message) { return {1, "ELoadError", std::move(message), {}}; }
Expected NotText() { return LoadFails("File \"{dir}/hostile.qvs\" is not a text script (it holds NUL characters)"); }
// The general failure shape used for runtime conversions and file errors, always with exit code 1.
Expected Fails(std::string type, std::string message) { return {1, std::move(type), std::move(message), {}}; }
// For example, IntegerError("2147483648") expects the message '2147483648' is not a valid integer
// value.
Expected IntegerError(const std::string& text) {
    return Fails("EConvertError", "'" + text + "' is not a valid integer value");
}

// Walks report.window.controls in order and returns the first control of the given class. If none
// matches it returns an empty object, so a later toInt() on a field gives 0 and the comparison
// fails rather than crashing.
QJsonObject FirstControl(const QJsonObject& report, const std::string& cls) {
    for (const auto& c : report["window"].toObject()["controls"].toArray())
        if (Str(c.toObject()["class"]) == cls) return c.toObject();
    return {};
}
// Reads the caption of the first TLabel only, which is the L that LabelScript creates.
std::string LabelCaption(const QJsonObject& report) { return Str(FirstControl(report, "TLabel")["caption"]); }

// Rows about reading the file itself: empty, binary, very long, odd line breaks and deep or
// unclosed nesting.
std::vector<Row> ReadingRows() {
    return {
        {"EmptyFile", [](const Files& f) { f.Main(""); }, BreaksNamespaceRule(), nullptr},
        {"BinaryFile", [](const Files& f) { f.Main(BinaryBytes(1 << 16)); }, NotText(), nullptr},
        {"BinaryAfterScriptLine", [](const Files& f) { f.Main("script hostile;\n" + BinaryBytes(1 << 16)); },
         NotText(), nullptr},
        {"BinaryWithoutNulAfterScriptLine",
         [](const Files& f) {
             // NUL bytes are swapped for 0x01 so that the NUL check behind NotText is never
             // reached. The row then expects a plain run over 64 KiB of arbitrary bytes.
             std::string bytes = BinaryBytes(1 << 16);
             for (auto& c : bytes)
                 if (c == '\0') c = '\x01';
             f.Main("script hostile;\n" + bytes);
         },
         Runs(), nullptr},
        {"NulBytes",
         [](const Files& f) {
             // The s suffix makes these std::string literals, which keep the embedded \0. A plain
             // const char* literal would end at the first NUL and the file would hold no NUL at
             // all.
             f.Main(Script("v='x\0y' as String;\n"s, "create label [L];\n", "L {\nproperty title='a\0b';\n}\n\0\0\0\n"s));
         },
         NotText(), nullptr},
        {"FiftyMegabyteSingleLine", [](const Files& f) { f.Main(std::string(50 << 20, 'x')); }, BreaksNamespaceRule(),
         nullptr},
        {"FiftyMegabyteLabelTitle",
         [](const Files& f) { f.Main(LabelScript("property title=" + std::string(50 << 20, 'Q') + ";\n")); }, Runs(),
         [](const QJsonObject& r) { EXPECT_EQ(LabelCaption(r), std::string(50 << 20, 'q')); }},
        {"FiftyMegabyteRemark",
         [](const Files& f) { f.Main(LabelScript("property title=ok; " + std::string(50 << 20, '{') + "\n")); }, Runs(),
         [](const QJsonObject& r) { EXPECT_EQ(LabelCaption(r), "ok"); }},
        {"CarriageReturnOnlyLineBreaks",
         [](const Files& f) {
             // Carriage returns are the only line breaks here, 1000 copies over. The row expects
             // the same namespace message as the empty file and the single 50 MB line.
             f.Main(Repeat("script hostile;\r$ITEMS {\rcreate form [Main];\r}\r$SHOWFORM;\r", 1000));
         },
         BreaksNamespaceRule(), nullptr},
        {"HundredThousandBraceLines", [](const Files& f) { f.Main("script hostile;\n" + Repeat("{\n", 100000)); },
         Runs(), [](const QJsonObject& r) { EXPECT_EQ(r["linked_code"].toArray().size(), 100001); }},
        {"HundredThousandBlockOpeners",
         [](const Files& f) { f.Main("script hostile;\n" + Repeat("$VAR {\n", 100000) + Repeat("}\n", 100000)); },
         Runs(), nullptr},
        {"HundredThousandObjectOpeners",
         [](const Files& f) {
             // One label with 100000 nested "L {" openers and as many closers around a single
             // property line; only a normal run is expected.
             f.Main(Script("", "create label [L];\n", Repeat("L {\n", 100000) + "property title=x;\n" +
                                                          Repeat("}\n", 100000)));
         },
         Runs(), nullptr},
        {"HundredThousandCreateLines",
         [](const Files& f) { f.Main(Script("", Repeat("create button [B];\n", 100000), "")); }, Runs(), nullptr},
        {"HundredThousandVariables",
         [](const Files& f) {
             // 100000 declarations, v0="0" through v99999="99999". The label reads the last one
             // back, so the check expects the caption "99999".
             std::string vars;
             for (int i = 0; i < 100000; ++i) vars += "v" + std::to_string(i) + "=\"" + std::to_string(i) + "\" as String;\n";
             f.Main(Script(vars, "create label [L];\n", "L {\nproperty title=$v99999;\n}\n"));
         },
         Runs(), [](const QJsonObject& r) { EXPECT_EQ(LabelCaption(r), "99999"); }},
        {"UnclosedBlockComment", [](const Files& f) { f.Main("script hostile;\n/*\n" + Repeat("x;\n", 100000)); },
         Runs(), [](const QJsonObject& r) { EXPECT_EQ(r["linked_code"].toArray().size(), 1); }},
    };
}

// Every include entry is listed before $ITEMS, so spliced lines land between the script line and
// the form.
std::vector<Row> IncludeRows() {
    const auto mainIncluding = [](const std::vector<std::string>& names) {
        return "script hostile;\n" + IncludeBlock(names) + "$ITEMS {\ncreate form [Main];\n}\n$SHOWFORM;\n";
    };
    return {
        {"IncludesItself", [=](const Files& f) { f.Main(mainIncluding({"hostile.qvs"})); },
         LoadFails("Include cycle: file \"{dir}/hostile.qvs\" is included again from its own lines"), nullptr},
        {"IncludeCycleThroughAnotherFile",
         [=](const Files& f) {
             // a.qvs names hostile.qvs back, and the error names the main file, which is the one
             // reached a second time.
             f.Main(mainIncluding({"a.qvs"}));
             f.Add("a.qvs", "script hostile;\n" + IncludeBlock({"hostile.qvs"}));
         },
         LoadFails("Include cycle: file \"{dir}/hostile.qvs\" is included again from its own lines"), nullptr},
        {"IncludeCycleBetweenTwoIncludedFiles",
         [=](const Files& f) {
             // The cycle runs a→b→a below the main file, so the error names a.qvs, not
             // hostile.qvs.
             f.Main(mainIncluding({"a.qvs"}));
             f.Add("a.qvs", "script hostile;\n" + IncludeBlock({"b.qvs"}));
             f.Add("b.qvs", "script hostile;\n" + IncludeBlock({"a.qvs"}));
         },
         LoadFails("Include cycle: file \"{dir}/a.qvs\" is included again from its own lines"), nullptr},
        {"IncludedFileIncludesItselfTwice",
         [=](const Files& f) {
             f.Main(mainIncluding({"a.qvs"}));
             // A file that lists itself is a cycle even when it has lines of its own, and
             // repeating the entry does not change the message.
             f.Add("a.qvs", "script hostile;\nx;\n" + IncludeBlock({"a.qvs", "a.qvs"}));
         },
         LoadFails("Include cycle: file \"{dir}/a.qvs\" is included again from its own lines"), nullptr},
        {"IncludeTreeThatDoublesThirtyTimes",
         [=](const Files& f) {
             // f0 to f29 each include the next file twice and f30 holds one line, so a full splice
             // would copy leaf 2^30 = 1073741824 times. The line limit has to stop it long before
             // that, and the expected message puts the stop in f26.
             f.Main(mainIncluding({"f0.qvs"}));
             for (int i = 0; i < 30; ++i) {
                 const std::string next = "f" + std::to_string(i + 1) + ".qvs";
                 f.Add("f" + std::to_string(i) + ".qvs", "script hostile;\n" + IncludeBlock({next, next}));
             }
             f.Add("f30.qvs", "script hostile;\nleaf;\n");
         },
         LoadFails("Include limit reached: more than 1000000 lines included, the last from file \"{dir}/f26.qvs\""),
         nullptr},
        // The bound counts the lines spliced in: an included file's script line is not one of them.
        {"HalfAMillionEntriesOfATwoLineFile",
         [](const Files& f) {
             // Per the note above, each entry splices only from_a;, so 500001 entries plus the
             // main script line give the expected 500002 linked lines.
             f.Main("script hostile;\n" + IncludeBlock(std::vector<std::string>(500001, "a.qvs")));
             f.Add("a.qvs", "script hostile;\nfrom_a;\n");
         },
         Runs(), [](const QJsonObject& r) { EXPECT_EQ(r["linked_code"].toArray().size(), 500002); }},
        {"AMillionAndOneEntriesOfATwoLineFile",
         [](const Files& f) {
             // 1000001 entries splice 1000001 lines, one more than the 1000000 bound, so the load
             // stops and names a.qvs as the last file.
             f.Main("script hostile;\n" + IncludeBlock(std::vector<std::string>(1000001, "a.qvs")));
             f.Add("a.qvs", "script hostile;\nfrom_a;\n");
         },
         LoadFails("Include limit reached: more than 1000000 lines included, the last from file \"{dir}/a.qvs\""),
         nullptr},
        // A chain of files, each including the next, is no cycle however long; a file of the chain
        // that names one it was included through is.
        {"ChainOfTwentyThousandFiles",
         [](const Files& f) {
             // c0 to c19999 each add one line and include the next, except c19999. That gives 1 +
             // 20000 = 20001 linked lines, ending with line19999;.
             f.Main("script hostile;\n" + IncludeBlock({"c0.qvs"}));
             for (int i = 0; i < 20000; ++i)
                 f.Add("c" + std::to_string(i) + ".qvs",
                       "script hostile;\nline" + std::to_string(i) + ";\n" +
                           (i < 19999 ? IncludeBlock({"c" + std::to_string(i + 1) + ".qvs"}) : ""));
         },
         Runs(),
         [](const QJsonObject& r) {
             const QJsonArray linked = r["linked_code"].toArray();
             ASSERT_EQ(linked.size(), 20001);
             EXPECT_EQ(linked[20000].toString(), "line19999;");
         }},
        {"ChainOfTwentyThousandFilesBackToItsMiddle",
         [](const Files& f) {
             // The same chain, but c19999 includes c10000, which is already on the path, so the
             // error names c10000.qvs even though c0 to c9999 are never repeated.
             f.Main("script hostile;\n" + IncludeBlock({"c0.qvs"}));
             for (int i = 0; i < 20000; ++i)
                 f.Add("c" + std::to_string(i) + ".qvs",
                       "script hostile;\n" + IncludeBlock({"c" + std::to_string(i < 19999 ? i + 1 : 10000) + ".qvs"}));
         },
         LoadFails("Include cycle: file \"{dir}/c10000.qvs\" is included again from its own lines"), nullptr},
        {"SameFileIncludedTwiceIsNoCycle",
         [=](const Files& f) {
             // Two entries in the first block and one more after $SHOWFORM. The expected lines
             // show each from_a; spliced where its block stood and a.qvs's own script line
             // dropped.
             f.Main(mainIncluding({"a.qvs", "a.qvs"}) + IncludeBlock({"a.qvs"}));
             f.Add("a.qvs", "script hostile;\nfrom_a;\n");
         },
         Runs(),
         [](const QJsonObject& r) {
             EXPECT_EQ(ToStrings(r["linked_code"].toArray()),
                       (std::vector<std::string>{"script hostile;", "from_a;", "from_a;", "$ITEMS {",
                                                 "create form [Main];", "}", "$SHOWFORM;", "from_a;"}));
         }},
        {"HundredThousandIncludeBlocks",
         [](const Files& f) {
             // Each of the 100000 blocks splices one line, giving 100001 with the main script
             // line.
             f.Main("script hostile;\n" + Repeat(IncludeBlock({"a.qvs"}), 100000));
             f.Add("a.qvs", "script hostile;\nfrom_a;\n");
         },
         Runs(), [](const QJsonObject& r) { EXPECT_EQ(r["linked_code"].toArray().size(), 100001); }},
        {"HundredThousandIncludeBlocksOfMissingFiles",
         [](const Files& f) { f.Main("script hostile;\n" + Repeat(IncludeBlock({"nosuch.qvs"}), 100000)); }, Runs(),
         [](const QJsonObject& r) { EXPECT_EQ(r["linked_code"].toArray().size(), 1); }},
        {"HundredThousandNestedIncludes",
         [](const Files& f) {
             // a.qvs holds 100000 blocks naming b.qvs, and b adds one line each time: 1 + 100000
             // lines in total, with the script lines of a and b dropped.
             f.Main("script hostile;\n" + IncludeBlock({"a.qvs"}));
             f.Add("a.qvs", "script hostile;\n" + Repeat(IncludeBlock({"b.qvs"}), 100000));
             f.Add("b.qvs", "script hostile;\nfrom_b;\n");
         },
         Runs(), [](const QJsonObject& r) { EXPECT_EQ(r["linked_code"].toArray().size(), 100001); }},
        {"IncludeNamingAFolder",
         [=](const Files& f) {
             // sub.qvs is a folder, and the other entries name the current folder, the parent, the
             // root and nothing. The row only expects a clean run.
             std::filesystem::create_directories(f.Path("sub.qvs"));
             f.Main(mainIncluding({"sub.qvs", ".", "..", "/", ""}));
         },
         Runs(), nullptr},
        {"IncludeNamingAFileThatNeverEnds", [=](const Files& f) { f.Main(mainIncluding({"/dev/zero"})); },
         Fails("EInOutError", "Access denied"), nullptr},
        {"IncludeNamingAPipeWithoutWriter",
         [=](const Files& f) {
             ::mkfifo(f.Path("pipe.qvs").c_str(), 0600);
             // Opening a FIFO for reading blocks until a writer appears, and none ever does. The
             // row therefore passes only if the program ends with the listed error; otherwise the
             // kill timer ends it.
             f.Main(mainIncluding({"pipe.qvs"}));
         },
         Fails("EInOutError", "Access denied"), nullptr},
        {"ScriptIsAPipeWithoutWriter", [](const Files& f) { ::mkfifo(f.Path("hostile.qvs").c_str(), 0600); },
         Fails("EInOutError", "Access denied"), nullptr},
        {"IncludeBlockWithoutClosingLine",
         [](const Files& f) {
             // Neither the include block nor $ITEMS is closed. The expected error is about the
             // include block alone.
             f.Main("script hostile;\n$ITEMS {\ncreate form [Main];\n$INCLUDE {\n[in \"a.qvs\"];\n");
             f.Add("a.qvs", "script hostile;\nfrom_a;\n");
         },
         LoadFails("Include block \"$INCLUDE {\" has no closing line \"}\""), nullptr},
        {"IncludeBlockInLowerCase",
         [](const Files& f) {
             // The lowercase opener is refused with its own message rather than being passed over
             // as ordinary text.
             f.Main("script hostile;\n$include {\n[in \"a.qvs\"];\n}\n");
             f.Add("a.qvs", "script hostile;\nfrom_a;\n");
         },
         LoadFails("Include block \"$include {\" cannot be resolved: its start line must begin with \"$INCLUDE\" "
                   "in capitals"),
         nullptr},
        {"IncludeEntriesWithoutFileNames",
         [](const Files& f) {
             // Lines that only look like entries, entries with empty or unclosed quotes, and names
             // of 5000 letters or 5000 slashes. Only a clean run is expected.
             f.Main("script hostile;\n$INCLUDE {\nx\nxy;\n[in \"\n[in \"];\n[in \"\"];\nin\"a.qvs\";\n[in \"" +
                    std::string(5000, 'n') + "\"];\n[in \"" + std::string(5000, '/') + "\"];\n}\n");
         },
         Runs(), nullptr},
        {"IncludedFileWithAnotherNamespace",
         [](const Files& f) {
             // a.qvs claims a different script name and lists itself. The expected single linked
             // line shows none of its lines are spliced and no cycle is reported.
             f.Main("script hostile;\n" + IncludeBlock({"a.qvs"}));
             f.Add("a.qvs", "script other;\n" + IncludeBlock({"a.qvs"}));
         },
         Runs(), [](const QJsonObject& r) { EXPECT_EQ(r["linked_code"].toArray().size(), 1); }},
    };
}

std::vector<Row> NameRows() {
    // The expected text wraps the name in doubled single quotes, as the program's message does.
    const auto invalid = [](const std::string& name) {
        return Fails("EComponentError", "''" + name + "'' is not a valid component name");
    };
    // Returns a maker that captures the name by value, because the maker is called long after this
    // call has returned.
    const auto labelNamed = [](const std::string& name) {
        return [name](const Files& f) { f.Main(Script("", "create label [" + name + "];\n", "")); };
    };
    return {
        {"LabelNameStartingWithDigit", labelNamed("1abc"), invalid("1abc"), nullptr},
        {"LabelNameWithBlank", labelNamed("a b"), invalid("a b"), nullptr},
        {"LabelNameWithHyphen", labelNamed("a-b"), invalid("a-b"), nullptr},
        // The report writes a byte that is no UTF-8 as the code point of that byte.
        {"LabelNameWithEightBitLetter", labelNamed("\xe4"), invalid("\xc3\xa4"), nullptr},
        {"LabelNameOfTenThousandLetters", labelNamed(std::string(10000, 'n')), Runs(), nullptr},
        {"FormNameStartingWithDigit",
         [](const Files& f) { f.Main("script hostile;\n$ITEMS {\ncreate form [9x];\n}\n"); }, invalid("9x"), nullptr},
        {"DuplicateLabelNamesDifferingInCase",
         [](const Files& f) { f.Main(Script("", "create label [A];\ncreate label [a];\n", "")); },
         Fails("EComponentError", "A component named a already exists"), nullptr},
        {"SecondMemo",
         [](const Files& f) {
             // Two sysmemo items, whatever their names: the second one is refused as a duplicate
             // of infomemo.
             f.Main(Script("", "create sysmemo [infomemo];\ncreate sysmemo [other];\n", ""));
         },
         Fails("EComponentError", "A component named infomemo already exists"), nullptr},
        {"LabelNamedLikeTheMemo",
         [](const Files& f) { f.Main(Script("", "create label [InfoMemo];\ncreate sysmemo [infomemo];\n", "")); },
         Fails("EComponentError", "A component named infomemo already exists"), nullptr},
        {"FiftyThousandLabels",
         [](const Files& f) {
             // Labels L0 to L49999 on one form, each with a distinct name.
             std::string items;
             for (int i = 0; i < 50000; ++i) items += "create label [L" + std::to_string(i) + "];\n";
             f.Main(Script("", items, ""));
         },
         Runs(), nullptr},
    };
}

// The integer property rows. Parsing is checked at both edges of a 32-bit int, in decimal and in
// hex.
std::vector<Row> NumberRows() {
    const auto label = [](const std::string& lines) { return [lines](const Files& f) { f.Main(LabelScript(lines)); }; };
    const auto form = [](const std::string& lines) { return [lines](const Files& f) { f.Main(FormScript(lines)); }; };
    const auto vars = [](const std::string& lines) { return [lines](const Files& f) { f.Main(VarScript(lines)); }; };
    // Builds a check on the first label's left. The smallest value is written -2147483647 - 1 in
    // the rows because the literal 2147483648 does not fit an int, so -2147483648 would not be an
    // int.
    const auto labelLeft = [](int expected) {
        return [expected](const QJsonObject& r) { EXPECT_EQ(FirstControl(r, "TLabel")["left"].toInt(), expected); };
    };
    // 0xFFFFFFFF is taken as the 32-bit pattern and reads back as -1, while nine hex digits such
    // as 0x100000000 are refused like 2147483648.
    return {
        {"LargestInteger", label("property left=2147483647;\n"), Runs(), labelLeft(2147483647)},
        {"SmallestInteger", label("property left=-2147483648;\n"), Runs(), labelLeft(-2147483647 - 1)},
        {"LargestIntegerPlusOne", label("property left=2147483648;\n"), IntegerError("2147483648"), nullptr},
        {"SmallestIntegerMinusOne", label("property left=-2147483649;\n"), IntegerError("-2147483649"), nullptr},
        {"HexAllBitsSet", label("property left=0xFFFFFFFF;\n"), Runs(), labelLeft(-1)},
        {"HexNegatedSmallest", label("property left=-0x80000000;\n"), Runs(), labelLeft(-2147483647 - 1)},
        {"HexNineDigits", label("property left=0x100000000;\n"), IntegerError("0x100000000"), nullptr},
        {"TwentyDigits", label("property left=99999999999999999999;\n"), IntegerError("99999999999999999999"),
         nullptr},
        {"LabelEdgesAtTheIntegerLimits",
         label("property autosize=-1;\nproperty left=2147483647;\nproperty top=2147483647;\n"
               "property width=2147483647;\nproperty height=2147483647;\n"),
         Runs(), nullptr},
        {"LabelNegativeSizes",
         label("property autosize=-1;\nproperty left=-2147483648;\nproperty width=-2147483648;\n"
               "property height=-2147483648;\n"),
         Runs(), nullptr},
        {"ColoursAtTheIntegerLimits",
         label("property color.i=-2147483648;\nproperty font.color.i=2147483647;\nproperty color.i=0x800000FF;\n"
               "property font.color.i=-1;\nproperty color.i=0x8FFFFFFF;\n"),
         Runs(), nullptr},
        {"FormAtTheIntegerLimits",
         form("property left=-2147483648;\nproperty top=2147483647;\nproperty width=2147483647;\n"
              "property height=-2147483648;\nproperty alpha=-2147483648;\nproperty color.i=-2147483648;\n"
              "property transparentcolor=2147483647;\n"),
         Runs(), nullptr},
        {"FormFontSizeLargest", form("property font.size=2147483647;\n"), Runs(), nullptr},
        {"FormFontSizeSmallest", form("property font.size=-2147483648;\n"), Runs(), nullptr},
        {"SystemVariablesAtTheIntegerLimits",
         vars("__HINTTIME__=-2147483648;\n__HINTCOLORINT__=2147483647;\n__FORMCOLOR__=-2147483648;\n"
              "__FORMCOLOR__=0x800000FF;\n__HINTTIME__=2147483647;\n"),
         Runs(), nullptr},
        {"SystemVariableIntegerOverflow", vars("__HINTTIME__=2147483648;\n"), IntegerError("2147483648"), nullptr},
        {"RandomBoundsAtTheIntegerLimits",
         label("property title=$math.const.random(2147483647);\nproperty +title=$math.const.random(-2147483648);\n"
               "property +title=$math.const.random(0);\nproperty +title=$math.const.random(-1);\n"),
         Runs(), nullptr},
        {"RandomBoundOverflow", label("property title=$math.const.random(2147483648);\n"),
         IntegerError("2147483648"), nullptr},
    };
}

// Floating point rows: results beyond a double, exponents beyond any format, and numbers that
// shrink to zero.
std::vector<Row> FloatRows() {
    const auto label = [](const std::string& lines) { return [lines](const Files& f) { f.Main(LabelScript(lines)); }; };
    // Builds a check that the first label's caption equals the given text.
    const auto caption = [](const std::string& expected) {
        return [expected](const QJsonObject& r) { EXPECT_EQ(LabelCaption(r), expected); };
    };
    // exp(710) exceeds the largest double, about 1.8e308, since ln of that is about 709.78.
    // sqr(1e200) gives 1e400 for the same reason. In TinyNumbers, exp of a near-zero is 1 and sqrt
    // is 0, and +title appends, hence the caption "10".
    return {
        {"ExpOverflow", label("property title=$math.exp(710);\n"), Fails("EOverflow", "Floating point overflow"),
         nullptr},
        {"SquareOverflow", label("property title=$math.sqr(1e200);\n"), Fails("EOverflow", "Floating point overflow"),
         nullptr},
        {"CoshOverflow", label("property title=$math.trigonometric.cosh(800);\n"),
         Fails("EOverflow", "Floating point overflow"), nullptr},
        {"NumberBeyondTheExtendedFormat", label("property title=$math.exp(1E5000);\n"),
         Fails("EConvertError", "'1e5000' is not a valid floating point value"), nullptr},
        {"NumberWithHugeExponent", label("property title=$math.exp(1E99999999999999999999);\n"),
         Fails("EConvertError", "'1e99999999999999999999' is not a valid floating point value"), nullptr},
        {"TinyNumbers", label("property title=$math.exp(1E-5000);\nproperty +title=$math.sqrt(1E-4000);\n"), Runs(),
         caption("10")},
        {"TruthBeyondADouble", label("property visible=1E400;\n"),
         Fails("EVariantOverflowError", "Overflow while converting variant of type (String) into type (Double)"),
         nullptr},
        {"TruthFarBeyondADouble", label("property visible=-1E99999999999;\n"),
         Fails("EVariantOverflowError", "Overflow while converting variant of type (String) into type (Double)"),
         nullptr},
        {"TruthBelowTheSmallestDouble", label("property visible=1E-400;\n"), Runs(), nullptr},
    };
}

// Every prefix of a #PROJECT header cut at a different point, plus a reference of 100000 letters
// with no closing quote. Each one is expected only to let the script run.
std::vector<Row> HeaderRows() {
    const std::vector<std::string> headers = {
        "#PROJECT", "#PROJECT ", "#PROJECT R", "#PROJECT RE", "#PROJECT REF", "#PROJECT REF=", "#PROJECT REF=\"",
        "#PROJECT REF=\"a", "#PROJECT REF=\"a\"", "#PROJECT REF=\"a\" ", "#PROJECT REF=\"a\" VERSION",
        "#PROJECT REF=\"a\" VERSION=", "#PROJECT REF=\"a\" VERSION=\"", "#PROJECT REF=\"a\" VER=\"",
        "#PROJECT ==VER", "#PROJECT ==", "#PROJECTREF=\"a\"VERSION=\"1\"", "#PROJECT REF=\"" + std::string(100000, 'r'),
    };
    std::vector<Row> rows;
    for (size_t i = 0; i < headers.size(); ++i) {
        // Copied so that the lambda owns its own string; the headers vector is gone once this
        // function returns.
        const std::string header = headers[i];
        // The index in the name keeps each row unique, as the test naming requires.
        rows.push_back({"ShortProjectHeader" + std::to_string(i),
                        [header](const Files& f) {
                            // The header comes before the script line, and the label then reads
                            // $script.ref and $script.cmp.version, so a broken header still
                            // reaches both references.
                            f.Main(header + "\n" +
                                   LabelScript("property title=$script.ref;\nproperty *title=$script.cmp.version;\n"));
                        },
                        Runs(), nullptr});
    }
    return rows;
}

std::vector<Row> EmptyValueRows() {
    // Empty values of each kind: text values are accepted, while integer and truth conversions
    // fail with their exact type errors.
    const auto label = [](const std::string& lines) { return [lines](const Files& f) { f.Main(LabelScript(lines)); }; };
    const auto memo = [](const std::string& lines) { return [lines](const Files& f) { f.Main(MemoScript(lines)); }; };
    const auto form = [](const std::string& lines) { return [lines](const Files& f) { f.Main(FormScript(lines)); }; };
    const auto vars = [](const std::string& lines) { return [lines](const Files& f) { f.Main(VarScript(lines)); }; };
    return {
        {"EmptyTextValues",
         label("property title=;\nproperty +title=;\nproperty *title=;\nproperty hint=;\nproperty font.name=;\n"),
         Runs(), [](const QJsonObject& r) { EXPECT_EQ(LabelCaption(r), "\r"); }},
        {"PropertyLinesWithoutText", label("property\nproperty ;\nproperty =;\nproperty title\n;\n"), Runs(), nullptr},
        {"EmptyIntegerValue", label("property left=;\n"), IntegerError(""), nullptr},
        {"EmptyTruthValue", label("property visible=;\n"),
         Fails("EVariantTypeCastError", "Could not convert variant of type (String) into type (Double)"), nullptr},
        {"EmptyPlatformTruthValue", label("property parentcolor=;\n"),
         Fails("EVariantTypeCastError", "Could not convert variant of type (String) into type (Boolean)"), nullptr},
        {"EmptyMemoValues", memo("property hint=;\nproperty +hint=;\nproperty font.name=;\nproperty title=;\n"), Runs(),
         nullptr},
        {"EmptyMemoCommands", memo("load\nclear\nload ;\nload;\n"), Runs(), nullptr},
        {"MemoFileLineWithoutPath", memo("file\n"), Fails("EFOpenError", "Cannot open file \"{dir}/\". Permission denied"),
         nullptr},
        {"EmptyFormValues", form("property title=;\nproperty type=;\nproperty hint=;\nproperty font.name=;\n"), Runs(),
         nullptr},
        {"EmptyDeclarations", vars("x=;\n=;\n;\nas;\n=as;\n= as ;\n$;\nx=$;\n"), Runs(), nullptr},
        {"EmptySystemMessage", vars("__SYSMSG__=;\n__APPLICATIONTITLE__=;\n"), RunsWithMessages({""}), nullptr},
        {"EmptySystemInteger", vars("__HINTTIME__=;\n"), IntegerError(""), nullptr},
        {"EmptySystemTruth", vars("__FORM3DSTYLE__=;\n"),
         Fails("EVariantTypeCastError", "Could not convert variant of type (String) into type (Double)"), nullptr},
        {"EmptyReferenceParts",
         label("property title=$;\nproperty +title=$.;\nproperty +title=$math.;\n"
               "property +title=$system.;\nproperty +title=$script.cmp;\n"),
         Runs(), [](const QJsonObject& r) { EXPECT_EQ(LabelCaption(r), ""); }},
        {"UnclosedFunctionArgument", label("property title=$math.sqrt(;\n"),
         Fails("EConvertError", "'' is not a valid floating point value"), nullptr},
    };
}

std::vector<Row> MemoFileRows() {
    // Every memo-file row creates the folder called folder, so the folder row has a real directory
    // to name. Relative paths are resolved against the script folder, as the expected {dir}/…
    // messages show.
    const auto memoFile = [](const std::string& path) {
        return [path](const Files& f) {
            std::filesystem::create_directories(f.Path("folder"));
            f.Main(MemoScript("file " + path + ";\n"));
        };
    };
    return {
        {"MemoFileNamingAFolder", memoFile("folder"),
         Fails("EFOpenError", "Cannot open file \"{dir}/folder\". Permission denied"), nullptr},
        {"MemoFileThatNeverEnds", memoFile("/dev/zero"),
         Fails("EFOpenError", "Cannot open file \"/dev/zero\". Permission denied"), nullptr},
        {"MemoFileMissing", memoFile("nosuch.txt"),
         Fails("EFOpenError", "Cannot open file \"{dir}/nosuch.txt\". No such file or directory"), nullptr},
        {"MemoFileIsAPipeWithoutWriter",
         [](const Files& f) {
             ::mkfifo(f.Path("pipe").c_str(), 0600);
             // The same FIFO without a writer as in the include rows, this time named by a memo's
             // file line.
             f.Main(MemoScript("file pipe;\n"));
         },
         Fails("EFOpenError", "Cannot open file \"{dir}/pipe\". Permission denied"), nullptr},
        {"MemoFileWithFiftyThousandLines",
         [](const Files& f) {
             // 50000 lines ending in CR LF; the memo in the report must hold exactly 50000 lines.
             f.Add("notes.txt", Repeat("note\r\n", 50000));
             f.Main(MemoScript("file notes.txt;\n"));
         },
         Runs(), [](const QJsonObject& r) { EXPECT_EQ(FirstControl(r, "TMemo")["lines"].toArray().size(), 50000); }},
    };
}

// Many small appends to one value. The expected captions start from the control's name: "L" for
// the label and "Main" for the form, followed by 50000 x.
std::vector<Row> GrowthRows() {
    return {
        {"FiftyThousandPlusTitleLines",
         [](const Files& f) { f.Main(LabelScript(Repeat("property +title=x;\n", 50000))); }, Runs(),
         [](const QJsonObject& r) { EXPECT_EQ(LabelCaption(r), "L" + std::string(50000, 'x')); }},
        {"FiftyThousandStarTitleLines",
         [](const Files& f) { f.Main(LabelScript(Repeat("property **title=x;\n", 50000))); }, Runs(), nullptr},
        {"FiftyThousandFormPlusTitleLines",
         [](const Files& f) { f.Main(FormScript(Repeat("property +title=x;\n", 50000))); }, Runs(),
         [](const QJsonObject& r) {
             // The form's caption is found at report.window.caption, not among the controls.
             EXPECT_EQ(Str(r["window"].toObject()["caption"]), "Main" + std::string(50000, 'x'));
         }},
        {"FiftyThousandMemoLoads",
         [](const Files& f) { f.Main(MemoScript(Repeat("load __NATIVECODE__;\n", 50000))); }, Runs(), nullptr},
        {"FiftyThousandSystemMessages", [](const Files& f) { f.Main(VarScript(Repeat("__SYSMSG__='m';\n", 50000))); },
         Runs(), [](const QJsonObject& r) { EXPECT_EQ(r["messages"].toArray().size(), 50000); }},
    };
}

// Rows that still run for minutes or take too much memory, with the fault behind each. They are
// skipped until the fault is fixed; QVLC_HOSTILE_KNOWN_FAULTS=1 runs them anyway.
const std::map<std::string, std::string>& KnownFaults() {
    // Maps a row name to a note on why it is skipped. The map is static so the returned reference
    // stays valid, and it is empty, so no row is skipped now.
    static const std::map<std::string, std::string> faults = {};
    return faults;
}

// Group order sets the order in which the suite lists its rows.
std::vector<Row> AllRows() {
    std::vector<Row> all;
    // Elements of an initializer_list are const, so each group is copied into rows by value, and
    // only that copy can have its rows moved out.
    for (auto rows : {ReadingRows(), IncludeRows(), NameRows(), NumberRows(), FloatRows(), HeaderRows(),
                      EmptyValueRows(), MemoFileRows(), GrowthRows()})
        for (auto& row : rows) {
            all.push_back(std::move(row));
        }
    return all;
}

// The search restarts after the inserted text, so a replacement that itself contains from cannot
// loop forever. For example, "{dir}/a.qvs" with "/tmp/t" becomes "/tmp/t/a.qvs".
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Builds one shell line: no X server (offscreen), a SIGKILL after kKillAfterSeconds, optional GNU
// time, the address-space cap unless under AddressSanitizer, and then qvlc-inspect on the script.
// stdout is then parsed as the JSON report.
InspectResult RunHostile(const std::string& scriptPath, const std::string& workingDir, const std::string& name) {
    std::string line = "QT_QPA_PLATFORM=offscreen timeout -s KILL " + std::string(kKillAfterSeconds) + " ";
    const char* measure = std::getenv("QVLC_HOSTILE_MEASURE");
    const std::string timeFile = workingDir + "/time.out";
    // With GNU time, %M is the peak resident size in KiB and %e the elapsed seconds. They go to
    // time.out so that stdout stays pure JSON.
    if (measure && *measure) line += "/usr/bin/time -f 'peak %M %e' -o " + ShellQuote(timeFile) + " ";
    if (!kUnderAddressSanitizer) line += "prlimit --as=" + std::string(kAddressSpaceLimit) + " -- ";
    line += ShellQuote(BinDir() + "/qvlc-inspect") + " -run " + ShellQuote(scriptPath);
    const CommandResult r = RunCommand(line, workingDir);
    if (measure && *measure) {
        std::ifstream in(timeFile);
        long kib = 0;
        double seconds = 0;
        // Reads word by word until "peak" and then takes the two numbers after it. A missing file
        // leaves both at 0.
        for (std::string word; in >> word;)
            if (word == "peak") in >> kib >> seconds;
        // Whole MiB, rounded down: for example 204800 KiB prints as 200.
        std::printf("[measure] %s: peak %ld MiB, %.2f s\n", name.c_str(), kib / 1024, seconds);
    }
    // stderr is echoed for the log, cut to 4000 characters so that a flood of errors does not
    // swamp the output.
    if (!r.err.empty()) std::printf("%s\n", r.err.substr(0, 4000).c_str());
    InspectResult result;
    result.exitCode = r.exitCode;
    result.raw = r.out;
    // Invalid or non-object output gives an empty QJsonObject, which the test treats as a crash or
    // a kill.
    result.report = QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).object();
    return result;
}

// gtest finds this PrintTo through argument-dependent lookup and prints a Row by its name, not as
// raw bytes.
void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

class HostileInput : public ::testing::TestWithParam<Row> {};

// Each row runs in its own temporary folder with its own files, so rows share nothing on disk.
TEST_P(HostileInput, RunsOrFailsCleanly) {
    const Row& row = GetParam();
    const auto fault = KnownFaults().find(row.name);
    // Any value of QVLC_HOSTILE_KNOWN_FAULTS, even an empty one, runs the listed rows anyway.
    if (fault != KnownFaults().end() && !std::getenv("QVLC_HOSTILE_KNOWN_FAULTS"))
        GTEST_SKIP() << "known fault, still open: " << fault->second;
    TempDir dir;
    dir.WriteIcon();
    const Files files{dir};
    row.make(files);

    const auto r = RunHostile(files.Path("hostile.qvs"), dir.Path(), row.name);
    // Without a report nothing else can be checked, so the remaining expectations are skipped.
    ASSERT_FALSE(r.report.isEmpty()) << "no report; exit code " << r.exitCode << " (a crash or a kill)";
    const auto error = r.report["error"].toObject();
    // An empty expected type demands that the report's error type read as empty as well.
    EXPECT_EQ(Str(error["type"]), row.expected.errorType) << Str(error["message"]);
    if (!row.expected.errorMessage.empty()) {
        // {dir} is filled in here because the folder path is known only at run time.
        EXPECT_EQ(Str(error["message"]), ReplaceAll(row.expected.errorMessage, "{dir}", dir.Path()));
    }
    EXPECT_EQ(r.exitCode, row.expected.exitCode);
    if (row.expected.messages) {
        EXPECT_EQ(ToStrings(r.report["messages"].toArray()), *row.expected.messages);
    }
    // Row checks run only when no error is expected, so they can count on a full report with a
    // window and linked code.
    if (row.check && row.expected.errorType.empty()) row.check(r.report);
}

// All rows are built once, when the suite registers. The name generator returns row.name, so
// duplicate names across groups would clash.
INSTANTIATE_TEST_SUITE_P(Table, HostileInput, ::testing::ValuesIn(AllRows()),
                         [](const ::testing::TestParamInfo<Row>& info) { return info.param.name; });

}  // namespace
