// Script files, the load pipeline's cleaning steps and include resolution.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "core/Evaluate.h"
#include "core/Lint.h"
#include "core/Session.h"
#include "load/LoadSteps.h"
#include "load/ScriptFiles.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "tests/IncludeOracle.h"
#include "tests/TestSupport.h"

using namespace qvlc::core;
using Texts = std::vector<std::string>;

using testing_support::TestSession;

namespace {

// Keeps only the texts, so cases compare without origins.
Texts T(const LineList& l) { return LineTexts(l); }

// Reads bytes as the main script.
LineList ReadMain(const testing_support::TempDir& dir, const std::string& bytes, const std::string& name = "m.qvs") {
    // ReadScriptFile given ScriptLoadMarker reads whatever scriptPath names as the main script.
    // When scriptPath is empty, that read fails, as UnreadableMainScripts shows.
    TestSession().scriptPath = dir.Write(name, bytes);
    return qvlc::load::ReadScriptFile(TestSession(), std::string(qvlc::load::ScriptLoadMarker));
}

// ---- reading ----

TEST(ScriptFiles, LineRules) {
    struct Case {
        std::string bytes;
        Texts lines;
    };
    // LF and CR LF end lines, a lone CR is deleted, and Ctrl-Z ends the text. The literals are
    // split after \x1a because a hex escape takes every hex digit that follows, and 'c' and 'a'
    // are hex digits. The last row shows that a very long line is kept whole.
    const Case cases[] = {
        {"a\nb\n", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\r\nb", {"a", "b"}},
        {"a\rb\rc", {"abc"}},                  // a lone CR is removed, it ends no line
        {"a\rb\r\nc\r", {"ab", "c"}},           // lone CRs beside CR LF ends
        {"\r\n\r\r\n", {}},
        {"", {}},
        {"\n\n\t\n \n", {" "}},               // empty and one-TAB lines go, one blank stays
        {"x\ty\t\n", {"x\ty\t"}},
        {"a\nb\x1a" "c\nd\n", {"a", "b"}},    // Ctrl-Z ends the text
        {"\x1a" "a\n", {}},
        {std::string(100000, 'x'), {std::string(100000, 'x')}},
    };
    testing_support::TempDir dir;
    for (const auto& c : cases) {
        // Each case starts a new session, so the header and namespace from one case do not leak
        // into the next.
        testing_support::StartTest();
        EXPECT_EQ(T(ReadMain(dir, c.bytes)), c.lines) << testing::PrintToString(c.bytes);
    }
}

TEST(ScriptFiles, LinesKeepTheirFileAndLineNumber) {
    testing_support::StartTest();
    testing_support::TempDir dir;
    const auto lines = ReadMain(dir, "script m;\n\n\tx\r\n# c\n");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(TestSession().sourceFiles.Name(lines[0].origin.file), TestSession().scriptPath);
    EXPECT_EQ(lines[0].origin.line, 1u);
    EXPECT_EQ(lines[1].origin.line, 3u);
    EXPECT_EQ(lines[2].origin.line, 4u);
}

TEST(ScriptFiles, HeaderAndScriptLinesLastOneCounts) {
    testing_support::StartTest();
    testing_support::TempDir dir;
    ReadMain(dir,
             "#PROJECT REF=\"a\" VERSION=\"1\"\n"
             "Script first;\n"
             "/*\n#PROJECT REF=\"b\" VERSION=\"2\"\nSCRIPTS second;\n*/\n"
             " script indented;\n#project lower\n");
    EXPECT_EQ(TestSession().projectHeader, "#PROJECT REF=\"b\" VERSION=\"2\"");
    EXPECT_EQ(TestSession().scriptNamespace, " second");  // the name starts at position 8, whatever the keyword's length
}

TEST(ScriptFiles, ScriptLineNames) {
    // The name runs from the eighth character up to, but not including, the last character. For
    // "script dev" (ten characters) that gives characters 8 and 9, "de". With "script;" nothing
    // lies in that range.
    const std::pair<std::string, std::string> cases[] = {
        {"script dev;", "dev"}, {"script dev", "de"}, {"SCRIPT dev;", "dev"},
        {"script dev; rest", "dev; res"}, {"script", ""}, {"script;", ""},
    };
    testing_support::TempDir dir;
    for (const auto& [line, name] : cases) {
        testing_support::StartTest();
        ReadMain(dir, line + "\n");
        EXPECT_EQ(TestSession().scriptNamespace, name) << line;
    }
}

TEST(ScriptFiles, UnreadableMainScripts) {
    testing_support::StartTest();
    testing_support::TempDir dir;
    // Not found: ScriptPath stays empty and reading it fails.
    EXPECT_THROW(qvlc::load::ReadScriptFile(TestSession(), std::string(qvlc::load::ScriptLoadMarker)), qvlc::platform::EInOutError);
    // A folder is never a script.
    TestSession().scriptPath = dir.Path();
    EXPECT_THROW(qvlc::load::ReadScriptFile(TestSession(), std::string(qvlc::load::ScriptLoadMarker)), qvlc::platform::EInOutError);
    // Devices and pipes are no scripts: they are refused before they are read. Each system names
    // its own: a device that never ends and a pipe.
#ifdef _WIN32
    const std::vector<std::string> devices = {"NUL", "CON", dir.Path() + "\\COM1", "\\\\.\\pipe\\qvlc-test.qvs"};
#else
    const std::string pipe = dir.Path() + "/pipe.qvs";
    // A FIFO with no writer is used to check that it is refused before it is read. On POSIX,
    // opening a FIFO to read waits until a writer appears.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::vector<std::string> devices = {"/dev/zero", pipe};
#endif
    for (const std::string& device : devices) {
        TestSession().scriptPath = device;
        EXPECT_THROW(qvlc::load::ReadScriptFile(TestSession(), std::string(qvlc::load::ScriptLoadMarker)), qvlc::platform::EInOutError)
            << device;
    }
    // A binary file is refused, naming the file.
    TestSession().scriptPath = dir.Write("bin.qvs", std::string("MZ\x90\0\x03\0", 6));
    try {
        qvlc::load::ReadScriptFile(TestSession(), std::string(qvlc::load::ScriptLoadMarker));
        FAIL() << "no error";
    } catch (const qvlc::platform::ELoadError& e) {
        EXPECT_NE(e.Message().find(TestSession().scriptPath), std::string::npos) << e.Message();
    }
}

TEST(ScriptFiles, IncludeModeFollowsTheNamespace) {
    testing_support::StartTest();
    testing_support::TempDir dir;
    TestSession().scriptNamespace = "dev";
    // In same.qvs, the "#PROJECT" line, "# note", the empty line and "#b" do not survive the read.
    // Only the script line and "  a;" remain, and the leading blanks are kept.
    const auto same = dir.Write("same.qvs", "#PROJECT REF=\"x\"\nscript dev;\n# note\n\n  a;\n#b\n");
    const auto other = dir.Write("other.qvs", "script other;\nb;\n");
    const auto none = dir.Write("none.qvs", "c;\n");
    // includeScriptName is still empty after StartTest, so a file with no script line matches no
    // namespace and gives no lines.
    EXPECT_EQ(T(qvlc::load::ReadScriptFile(TestSession(), none)), Texts{});  // no file declared the namespace yet
    EXPECT_EQ(T(qvlc::load::ReadScriptFile(TestSession(), same)), (Texts{"script dev;", "  a;"}));
    EXPECT_EQ(T(qvlc::load::ReadScriptFile(TestSession(), none)), Texts{"c;"});  // judged by the name the previous file left
    EXPECT_EQ(T(qvlc::load::ReadScriptFile(TestSession(), other)), Texts{});
    EXPECT_EQ(TestSession().includeScriptName, "other");
    // The "#PROJECT" line in an included file does not set the session's header.
    EXPECT_EQ(TestSession().projectHeader, "");
}

// ---- header fields ----

TEST(ScriptFiles, ProjectRefAndVersion) {
    struct Case {
        std::string header, ref, version;
    };
    // Without quotes, or with an opening quote and nothing after it, the field is empty. "VER=" is
    // accepted as well as "VERSION=". A header without REF can still carry a version.
    const Case cases[] = {
        {"#PROJECT REF=\"qv-01\" VERSION=\"1.2.3\"", "qv-01", "1.2.3"},
        {"#PROJECT REF=\"qv-01\" VER=\"1.2.3\"", "qv-01", "1.2.3"},
        {"#PROJECT REF=\"qv-01\"", "qv-01", ""},
        {"", "", ""},
        {"#PROJECT", "", ""},
        {"#PROJECT ", "", ""},
        {"#PROJECT R", "", ""},
        {"#PROJECT REF", "", ""},
        {"#PROJECT REF=", "", ""},
        {"#PROJECT REF=\"", "", ""},
        {"#PROJECT NAME=\"x\" VERSION=\"2\"", "", "2"},
        {"#PROJECT REF=\"a\" VERSION=", "a", ""},
        {"#PROJECT REF=\"a\" VERSION=\"", "a", ""},
        {"#PROJECTREF=\"a\"=VER", "", ""},
        {"#PROJECT ==VER", "", ""},
        {"#PROJECT ==VER=", "", ""},
        {"#PROJECT ==VERSION=\"9\"", "", "ON=\"9"},  // two "=" met before VERSION: the scan stops after "VER"
    };
    for (const auto& c : cases) {
        testing_support::StartTest();
        TestSession().projectHeader = c.header;
        EXPECT_EQ(GetProjectRef(TestSession()), c.ref) << c.header;
        EXPECT_EQ(GetProjectVersion(TestSession()), c.version) << c.header;
    }
}

// ---- lookup and namespace ----

TEST(ScriptFiles, NamespaceRuleIgnoresCaseAndFolders) {
    struct Case {
        std::string path, name;
        bool holds;
    };
    // Only the last path part counts; '\', '/' and a drive's ':' all end a folder. That part must
    // end in ".qvs", and the rest is compared to the namespace ignoring case, so "x\\.qvs" matches
    // the empty namespace while "" has no ".qvs" and fails.
    const Case cases[] = {
        {"DEV.QVS", "dev", true},        {"samples\\Dev.Qvs", "DEV", true}, {"/x/y/dev.qvs", "dev", true},
        {"C:dev.qvs", "dev", true},      {"dev.qvs", "de", false},          {"dev.qvs.bak", "dev", false},
        {"dev.txt", "dev", false},       {"", "", false},                   {"x\\.qvs", "", true},
    };
    for (const auto& c : cases) {
        testing_support::StartTest();
        TestSession().scriptPath = c.path;
        TestSession().scriptNamespace = c.name;
        EXPECT_EQ(qvlc::load::CheckNamespace(TestSession()), c.holds) << c.path << " " << c.name;
    }
}

TEST(ScriptFiles, LocateScriptLooksNextToTheExecutableFirst) {
    testing_support::StartTest();
    // The process id makes the file name unique to this run.
    const std::string name = "load-test-" + std::to_string(::getpid()) + ".qvs";
    const std::string inSamples = qvlc::platform::ExecutableFolder() + "samples/" + name;
    std::ofstream(inSamples) << "script x;\n";
    qvlc::load::LocateScript(TestSession(), "samples\\" + name);
    // The file is removed straight after the lookup, before any check, so it never stays in the
    // executable's samples folder.
    std::filesystem::remove(inSamples);
    // Found through the name as the script writes it, kept with the system's own separator.
#ifdef _WIN32
    EXPECT_EQ(TestSession().scriptPath, qvlc::platform::ExecutableFolder() + "samples\\" + name);
#else
    EXPECT_EQ(TestSession().scriptPath, qvlc::platform::ExecutableFolder() + "samples/" + name);
#endif
    // A successful lookup records no "not found" message.
    EXPECT_TRUE(testing_support::RecordedMessages().empty());
}

TEST(ScriptFiles, LocateScriptAsWrittenOrNotFound) {
    testing_support::StartTest();
    testing_support::TempDir dir;
    const auto path = dir.Write("abs.qvs", "x\n");
    qvlc::load::LocateScript(TestSession(), path);
    EXPECT_EQ(TestSession().scriptPath, path);
    // A failed lookup records a message and leaves scriptPath at its last value.
    qvlc::load::LocateScript(TestSession(), dir.Path());  // a folder is not a script
    qvlc::load::LocateScript(TestSession(), "");
    EXPECT_EQ(TestSession().scriptPath, path);  // keeps its value
    EXPECT_EQ(testing_support::RecordedMessages(),
              (Texts{"File " + dir.Path() + " was no found!", "File  was no found!"}));
}

TEST(ScriptFiles, LocateIncludePrefersTheMainScriptsFolder) {
    testing_support::StartTest();
    testing_support::TempDir dir;
    TestSession().scriptPath = dir.Write("main.qvs", "");
    const auto lib = dir.Write("lib.qvs", "");
    const auto sub = dir.Write("sub/lib.qvs", "");
    // A bare name is found in the main script's folder, not under its sub folder.
    EXPECT_TRUE(qvlc::load::LocateInclude(TestSession(), "lib.qvs"));
    EXPECT_EQ(TestSession().includePath, lib);
    // As written, kept with the system's own separators.
    EXPECT_TRUE(qvlc::load::LocateInclude(TestSession(), sub));
    EXPECT_EQ(TestSession().includePath, qvlc::platform::NativePath(sub));
    // On each of these three failures LocateInclude returns false and leaves includePath at the
    // last path found.
    EXPECT_FALSE(qvlc::load::LocateInclude(TestSession(), "missing.qvs"));
    EXPECT_FALSE(qvlc::load::LocateInclude(TestSession(), ""));
    EXPECT_FALSE(qvlc::load::LocateInclude(TestSession(), "sub"));
    EXPECT_EQ(TestSession().includePath, qvlc::platform::NativePath(sub));
}

// ---- cleaning steps ----

TEST(LoadPipeline, CleaningSteps) {
    using Step = LineList (*)(const LineList&);
    struct Case {
        Step step;
        Texts in, out;
    };
    const Case cases[] = {
        {qvlc::load::DropCommentLines, {"#x", "", " ", "\t", "  #y", "a", "  ", "\t\t"}, {"  #y", "a", "  ", "\t\t"}},
        {qvlc::load::StripLeadingBlanks, {" \t a b ", "\t", "  ", "x"}, {"a b ", "x"}},
        {qvlc::load::CutLineComments, {"x = 1; rest; more", "$VAR { x", "plain", ";", "{;"}, {"x = 1;", "$VAR {", "plain", ";", "{"}},
        {qvlc::load::RemoveBlockComments, {"a", "/* one */", "b", "c */", "d"}, {"a", "d"}},
        {qvlc::load::RemoveBlockComments, {"/*", "x", "y; */", "z"}, {"z"}},
        {qvlc::load::RemoveBlockComments, {"code */", "* star", "*/", "e"}, {"e"}},
        {qvlc::load::RemoveBlockComments, {"/*", "a", "*/ b", "c"}, {"c"}},
    };
    for (const auto& c : cases) EXPECT_EQ(T(c.step(MakeLines(c.in))), c.out) << testing::PrintToString(c.in);
}

TEST(LoadPipeline, StepsKeepOrigins) {
    // Origins are {file, line}. The file number need not be registered, because only the origins
    // are compared.
    LineList in{Line("  a; b", {3, 7}), Line("", {3, 8}), Line("\tc", {3, 9})};
    // "" is dropped, "  a; b" becomes "a;" and "\tc" becomes "c", and each surviving line keeps
    // its own origin.
    const auto out = qvlc::load::CutLineComments(qvlc::load::StripLeadingBlanks(in));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].origin, (LineOrigin{3, 7}));
    EXPECT_EQ(out[1].origin, (LineOrigin{3, 9}));
}

TEST(LoadPipeline, NamespaceMismatchStopsTheLoad) {
    testing_support::StartTest();
    testing_support::TempDir dir;
    // The file is dev.qvs but declares "other". The load returns false after recording the message
    // and leaves linkedCode empty.
    EXPECT_FALSE(qvlc::load::LoadLinkedCode(TestSession(), dir.Write("dev.qvs", "script other;\n$VAR {\n}\n")));
    EXPECT_EQ(testing_support::RecordedMessages(), Texts{"Namespace is no same name as filename without extension!"});
    EXPECT_TRUE(TestSession().linkedCode.empty());
}

TEST(LoadPipeline, MissingScriptShowsMessageThenFails) {
    testing_support::StartTest();
    // The not-found message is recorded before the EInOutError is thrown, and scriptPath is still
    // empty afterwards.
    EXPECT_THROW(qvlc::load::LoadLinkedCode(TestSession(), "no-such-script.qvs"), qvlc::platform::EInOutError);
    EXPECT_EQ(testing_support::RecordedMessages(), Texts{"File no-such-script.qvs was no found!"});
    EXPECT_EQ(TestSession().scriptPath, "");
}

// ---- include resolution ----

// A folder of script files; the main script is main.qvs with namespace "main".
struct Project {
    // Each Project has its own temporary folder, so files from different cases never meet.
    testing_support::TempDir dir;
    std::string Add(const std::string& name, const Texts& lines) const {
        std::string bytes;
        // Every line gets a trailing "\n", so the last line always ends with a newline.
        for (const auto& l : lines) bytes += l + "\n";
        return dir.Write(name, bytes);
    }
    // The main script read and cleaned as the pipeline does before the first pass.
    LineList Cleaned(const Texts& mainLines) const {
        // Cleaned starts a new session on each call, so one Project can resolve several main
        // scripts in turn.
        testing_support::StartTest();
        TestSession().scriptPath = Add("main.qvs", mainLines);
        auto list = qvlc::load::ReadScriptFile(TestSession(), std::string(qvlc::load::ScriptLoadMarker));
        TestSession().scriptNamespace = "main";  // also when the case's main script has no script line
        // The steps run in this order: comment lines are dropped, leading blanks stripped, text
        // after ';' or '{' cut, then block comments removed.
        return qvlc::load::RemoveBlockComments(
            qvlc::load::CutLineComments(qvlc::load::StripLeadingBlanks(qvlc::load::DropCommentLines(list))));
    }
    Texts Resolve(const Texts& mainLines) const { return T(qvlc::load::ResolveIncludes(TestSession(), Cleaned(mainLines))); }
};

TEST(Includes, BlocksAreReplacedByTheIncludedLines) {
    Project p;
    p.Add("a.qvs", {"script main;", "#PROJECT x", "  a1; remark", "!script x;", "Script main;", "a2 {"});
    p.Add("b.qvs", {"script main;", "b1;"});
    p.Add("other.qvs", {"script other;", "o1;"});
    struct Case {
        Texts main, linked;
    };
    // An entry needs only `in "name"`, so the fourth case's `x in "b.qvs" ;` brings in b1. A
    // missing file, a file of another namespace, and an entry with no mark or an empty name each
    // give nothing. In the last case the b1 from the inner block falls inside the outer block and
    // is dropped there as no entry, so the only b1 comes from the outer block's own entry.
    const Case cases[] = {
        {{"script main;", "$INCLUDE {", "(in \"a.qvs\");", "(in \"b.qvs\");", "}", "end;"},
         {"script main;", "a1;", "Script main;", "a2 {", "b1;", "end;"}},
        {{"x;", "$INCLUDE {", "}", "y;"}, {"x;", "y;"}},
        {{"$INCLUDE {", "(in \"missing.qvs\");", "(in \"other.qvs\");", "(no mark);", "(in \"\");", "}"}, {}},
        {{"$INCLUDE {", "(in \"b.qvs\");", "}", "mid;", "$INCLUDE {", "(in \"missing.qvs\");", "}", "$INCLUDE {",
          "x in \"b.qvs\" ;", "}"},
         {"b1;", "mid;", "b1;"}},
        // Two start lines before one closing line: the second starts the block, the
        // first is met again with the next closing line.
        {{"$INCLUDE {", "$INCLUDE {", "(in \"b.qvs\");", "}", "(in \"a.qvs\");", "}", "z;"},
         {"a1;", "Script main;", "a2 {", "z;"}},
        {{"$INCLUDE {", "(in \"b.qvs\");", "$INCLUDE {", "(in \"b.qvs\");", "}", "(in \"a.qvs\");", "}", "z;"},
         {"b1;", "a1;", "Script main;", "a2 {", "z;"}},
    };
    for (const auto& c : cases) EXPECT_EQ(p.Resolve(c.main), c.linked) << testing::PrintToString(c.main);
}

TEST(Includes, OpenBlockCommentInIncludedFileRemovesTheRest) {
    Project p;
    p.Add("open.qvs", {"script main;", "o1;", "/* never closed"});
    EXPECT_EQ(p.Resolve({"a;", "$INCLUDE {", "(in \"open.qvs\");", "}", "b;", "c */", "d;"}), (Texts{"a;", "o1;"}));
}

TEST(Includes, IncludedLinesKeepTheirOrigins) {
    Project p;
    const auto lib = p.Add("lib.qvs", {"script main;", "", "  x; remark"});
    const auto linked = qvlc::load::ResolveIncludes(TestSession(), p.Cleaned({"script main;", "$INCLUDE {", "(in \"lib.qvs\");", "}"}));
    ASSERT_EQ(linked.size(), 2u);
    EXPECT_EQ(TestSession().sourceFiles.Describe(linked[0].origin), TestSession().scriptPath + ":1");
    EXPECT_EQ(TestSession().sourceFiles.Describe(linked[1].origin), lib + ":3");
}

TEST(Includes, SameFileInSeveralPlacesIsNoCycle) {
    Project p;
    p.Add("leaf.qvs", {"script main;", "leaf;"});
    p.Add("mid.qvs", {"script main;", "$INCLUDE {", "(in \"leaf.qvs\");", "(in \"leaf.qvs\");", "}"});
    // main brings in mid twice (two leaves each) and leaf once, five in all. Repeats do not count
    // as a cycle.
    EXPECT_EQ(p.Resolve({"$INCLUDE {", "(in \"mid.qvs\");", "(in \"leaf.qvs\");", "}", "$INCLUDE {", "(in \"mid.qvs\");", "}"}),
              (Texts{"leaf;", "leaf;", "leaf;", "leaf;", "leaf;"}));
    // A file met deep in one branch, then again in another: only the files a line came through count.
    p.Add("top.qvs", {"script main;", "$INCLUDE {", "(in \"mid.qvs\");", "}"});
    // top gives mid's two leaves, then mid gives two, then top two more: six.
    EXPECT_EQ(p.Resolve({"$INCLUDE {", "(in \"top.qvs\");", "(in \"mid.qvs\");", "(in \"top.qvs\");", "}"}),
              Texts(6, "leaf;"));
}

TEST(Includes, CyclesEndTheLoadNamingTheFile) {
    struct Case {
        std::vector<std::pair<std::string, Texts>> files;
        std::string cycleFile;
    };
    // The file named is the one that would be entered a second time along the current path: a.qvs
    // for the a and b pair, main.qvs when a file goes back to the main script, and q.qvs for the
    // q, s, q path after the p, r, leaf branch has closed.
    const Case cases[] = {
        {{{"self.qvs", {"script main;", "$INCLUDE {", "(in \"self.qvs\");", "}"}}}, "self.qvs"},
        {{{"self.qvs", {"script main;", "$INCLUDE {", "(in \"self.qvs\");", "(in \"self.qvs\");", "}"}}}, "self.qvs"},
        {{{"a.qvs", {"script main;", "$INCLUDE {", "(in \"b.qvs\");", "}"}},
          {"b.qvs", {"script main;", "$INCLUDE {", "(in \"a.qvs\");", "}"}}},
         "a.qvs"},
        {{{"back.qvs", {"script main;", "$INCLUDE {", "(in \"main.qvs\");", "}"}}}, "main.qvs"},
        // The cycle lies in the second branch, after the first was walked down and up again.
        {{{"p.qvs", {"script main;", "$INCLUDE {", "(in \"r.qvs\");", "(in \"q.qvs\");", "}"}},
          {"r.qvs", {"script main;", "$INCLUDE {", "(in \"leaf.qvs\");", "}"}},
          {"leaf.qvs", {"script main;", "leaf;"}},
          {"q.qvs", {"script main;", "$INCLUDE {", "(in \"s.qvs\");", "}"}},
          {"s.qvs", {"script main;", "$INCLUDE {", "(in \"leaf.qvs\");", "(in \"q.qvs\");", "}"}}},
         "q.qvs"},
    };
    for (const auto& c : cases) {
        Project p;
        for (const auto& [name, lines] : c.files) p.Add(name, lines);
        const std::string first = c.files[0].first;
        try {
            p.Resolve({"script main;", "$INCLUDE {", "(in \"" + first + "\");", "}"});
            ADD_FAILURE() << "no error for " << first;
        } catch (const qvlc::platform::ELoadError& e) {
            // The file as the system writes its path (its own folder separator).
            EXPECT_EQ(e.Message(), "Include cycle: file \"" + qvlc::platform::NativePath(p.dir.Path() + "/" + c.cycleFile) +
                                       "\" is included again from its own lines");
            // The error carries a source location, as well as the message.
            EXPECT_TRUE(e.HasSource());
        }
    }
}

TEST(Includes, RunawayGrowthEndsTheLoad) {
    // Twenty files, each including the next twice: no cycle, but 2^20 files to bring in.
    Project chain;
    for (int k = 1; k < 20; ++k) {
        const std::string next = "(in \"c" + std::to_string(k + 1) + ".qvs\");";
        chain.Add("c" + std::to_string(k) + ".qvs", {"script main;", "$INCLUDE {", next, next, "}"});
    }
    chain.Add("c20.qvs", {"script main;", "leaf;"});
    try {
        chain.Resolve({"$INCLUDE {", "(in \"c1.qvs\");", "}"});
        ADD_FAILURE() << "no error";
    } catch (const qvlc::platform::ELoadError& e) {
        // rfind(..., 0) == 0 checks only that the message starts this way, because which c-file is
        // named last depends on where the count passes the limit.
        EXPECT_EQ(e.Message().rfind("Include limit reached: more than " + std::to_string(qvlc::load::kMaxIncludedLines) +
                                        " lines included, the last from file \"" + qvlc::platform::NativePath(chain.dir.Path() + "/c"),
                                    0),
                  0u)
            << e.Message();
    }
    // One big file included again and again.
    Project big;
    // Integer division means four copies hold at most kMaxIncludedLines lines, so only the fifth
    // entry can pass "more than" the limit. The message names big.qvs.
    Texts bigLines(qvlc::load::kMaxIncludedLines / 4, "x;");
    bigLines[0] = "script main;";
    big.Add("big.qvs", bigLines);
    const std::string entry = "(in \"big.qvs\");";
    try {
        big.Resolve({"$INCLUDE {", entry, entry, entry, entry, entry, "}"});
        ADD_FAILURE() << "no error";
    } catch (const qvlc::platform::ELoadError& e) {
        EXPECT_EQ(e.Message(), "Include limit reached: more than " + std::to_string(qvlc::load::kMaxIncludedLines) +
                                   " lines included, the last from file \"" + qvlc::platform::NativePath(big.dir.Path() + "/big.qvs") + "\"");
    }
}

TEST(Includes, UnlocatableBlocksEndTheLoad) {
    const std::pair<Texts, std::string> cases[] = {
        {{"a;", "$include {", "(in \"x.qvs\");", "}"},
         "Include block \"$include {\" cannot be resolved: its start line must begin with \"$INCLUDE\" in capitals"},
        {{"a;", "$INCLUDE {", "(in \"x.qvs\");"}, "Include block \"$INCLUDE {\" has no closing line \"}\""},
    };
    for (const auto& [main, message] : cases) {
        Project p;
        const auto cleaned = p.Cleaned(main);
        try {
            qvlc::load::ResolveIncludes(TestSession(), cleaned);
            ADD_FAILURE() << "no error";
        } catch (const qvlc::platform::ELoadError& e) {
            EXPECT_EQ(e.Message(), message);
            EXPECT_EQ(e.SourceFile(), TestSession().scriptPath);
            EXPECT_EQ(e.SourceLine(), 2);
        }
        // The linked code holds the list of the last pass.
        EXPECT_EQ(T(TestSession().linkedCode), T(cleaned));
        // The one-block resolver from IncludeOracle must fail on the same input, as the walk does.
        EXPECT_THROW(testing_support::ResolveIncludeBlock(TestSession(), cleaned), qvlc::platform::ELoadError);
    }
}

TEST(Includes, LinkedCodeOfTheLastPassSurvivesAnError) {
    Project p;
    p.Add("ok.qvs", {"script main;", "ok;"});
    // A single NUL byte makes bin.qvs a binary file, which the read refuses.
    p.Add("bin.qvs", {std::string("\0", 1)});
    try {
        p.Resolve({"$INCLUDE {", "(in \"ok.qvs\");", "}", "$INCLUDE {", "(in \"bin.qvs\");", "}"});
        FAIL() << "no error";
    } catch (const qvlc::platform::ELoadError&) {
    }
    // The first block's result "ok;" is kept. The second block, whose file failed, stays in
    // linkedCode as it was written.
    EXPECT_EQ(T(TestSession().linkedCode), (Texts{"ok;", "$INCLUDE {", "(in \"bin.qvs\");", "}"}));
}

// The one-walk resolution gives what resolving one block per pass gives, on
// random projects of acyclic files (a file includes only files after it; f4
// has no script line and f5 another namespace, so what they give depends on the
// file read before them), with
// stray start and closing lines, open comments and lines to clean among them.
TEST(Includes, OneWalkMatchesOnePassPerBlock) {
    const Texts noise = {"  x; remark", "y {", "/* c", "c */", "*", "\tz;", "q", "w */ v", "(in \"nope.qvs\");",
                         "}", "$INCLUDE {", "$include", "  (in \"f3.qvs\"); stray"};
    // A fixed seed makes every run build the same 400 projects, so a reported round number can be
    // reproduced.
    uint32_t seed = 12345;
    // Unsigned arithmetic wraps modulo 2^32, and the low 16 bits are shifted away before "% n".
    // Every call passes n greater than 0.
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    // At about one position in three this places an include block with 0 to 3 entries, naming only
    // later files. A target above 5 becomes a missing name.
    auto randomLines = [&](size_t count, int file) {
        Texts lines;
        for (size_t i = 0; i < count; ++i) {
            if (next(3) == 0) {
                lines.push_back("$INCLUDE {");
                for (uint32_t e = next(4); e > 0; --e) {
                    // f4 has no script line, f5 another namespace: both leaves.
                    const int target = file + 1 + static_cast<int>(next(5));
                    lines.push_back(target <= 5 ? "  (in \"f" + std::to_string(target) + ".qvs\");" : "(in \"none\");");
                }
                lines.push_back("}");
            } else {
                const std::string& l = noise[next(static_cast<uint32_t>(noise.size()))];
                // The stray f3 entry becomes "plain;" in f3 and later files, so no file can
                // include itself or an earlier file.
                lines.push_back(l.find("f3") != std::string::npos && file >= 3 ? "plain;" : l);
            }
        }
        return lines;
    };
    for (int round = 0; round < 400; ++round) {
        Project p;
        for (int f = 1; f <= 3; ++f) {
            Texts lines = randomLines(next(6), f);
            // Each random file starts with the namespace line and a "from fN;" line that shows
            // where its lines came from.
            lines.insert(lines.begin(), {"script main;", "from f" + std::to_string(f) + ";"});
            p.Add("f" + std::to_string(f) + ".qvs", lines);
        }
        p.Add("f4.qvs", {"from f4;"});
        p.Add("f5.qvs", {"script other;", "from f5;"});
        // The main script gets 2 to 11 random lines before cleaning.
        const auto cleaned = p.Cleaned(randomLines(2 + next(10), 0));
        std::string walkResult, passResult;
        try {
            walkResult = testing::PrintToString(T(qvlc::load::ResolveIncludes(TestSession(), cleaned)));
        } catch (const qvlc::platform::ELoadError& e) {
            // On an error, the message and the linked code of the last pass are compared, like the
            // final list of the one-block run.
            walkResult = e.Message() + testing::PrintToString(T(TestSession().linkedCode));
        }
        // includeScriptName and includePath are compared too, so both ways must leave the same
        // session state.
        walkResult += TestSession().includeScriptName + "|" + TestSession().includePath;
        LineList list = cleaned;
        // These fields go back to the empty values that Cleaned left before the walk, so both ways
        // start from the same state.
        TestSession().includeScriptName = "";  // as the walk found it
        TestSession().includePath = "";
        try {
            while (qvlc::load::HasIncludeBlock(list)) list = testing_support::ResolveIncludeBlock(TestSession(), list);
            passResult = testing::PrintToString(T(list));
        } catch (const qvlc::platform::ELoadError& e) {
            passResult = e.Message() + testing::PrintToString(T(list));
        }
        passResult += TestSession().includeScriptName + "|" + TestSession().includePath;
        // ASSERT stops at the first differing round, with that round's number in the message.
        ASSERT_EQ(walkResult, passResult) << "round " << round;
    }
}

}  // namespace
