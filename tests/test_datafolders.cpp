// The program's own files and its default script in a relocated install: qvlc-inspect is copied
// into PREFIX/bin of a temporary folder and run from another folder that has no res/.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/InspectSupport.h"
#include "tests/TestSupport.h"

using namespace testing_support;

namespace {

namespace fs = std::filesystem;

const std::string kBrokenIcon = "\x89PNG\r\n\x1a\n not an icon";

// A prefix with the inspect tool in bin/ and a working folder beside it.
struct Layout {
    TempDir root;
    std::string prefix = root.Path() + "/prefix";
    std::string work = root.Path() + "/work";

    Layout() {
        fs::create_directories(prefix + "/bin");
        fs::create_directories(work);
        fs::copy_file(BinDir() + "/qvlc-inspect", prefix + "/bin/qvlc-inspect");
    }
    std::string DataFolder() const { return prefix + "/share/qvlc"; }
    void Put(const std::string& path, const std::string& bytes) const {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    CommandResult Inspect(const std::string& args) const {
        return RunCommand("QT_QPA_PLATFORM=offscreen " + ShellQuote(prefix + "/bin/qvlc-inspect") + " " + args, work);
    }
};

QJsonObject Report(const CommandResult& r) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).object();
}

TEST(DataFolders, IconIsTakenFromTheFirstFolderThatHoldsOne) {
    const std::string icon = ReadTextFile(SourceDir() + "/res/icon.ico");
    enum Where { kNone, kValid, kBroken };
    struct Case {
        const char* what;
        Where working, beside, installed;
        const char* errorType;  // "" when start-up succeeds
    };
    const Case cases[] = {
        {"the working folder wins", kBroken, kValid, kValid, "EInvalidGraphic"},
        {"beside the executable before the data folder", kNone, kBroken, kValid, "EInvalidGraphic"},
        {"beside the executable", kNone, kValid, kNone, ""},
        {"the installed data folder", kNone, kNone, kValid, ""},
        {"nowhere", kNone, kNone, kNone, "EFOpenError"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Layout layout;
        const auto put = [&](Where where, const std::string& folder) {
            if (where != kNone) layout.Put(folder + "/res/icon.ico", where == kValid ? icon : kBrokenIcon);
        };
        put(c.working, layout.work);
        put(c.beside, layout.prefix + "/bin");
        put(c.installed, layout.DataFolder());
        const std::string script = layout.root.Write("hello.qvs", "script hello;\n$ITEMS {\ncreate form [Main];\n}\n");
        const CommandResult r = layout.Inspect("-run " + ShellQuote(script));
        const QJsonObject error = Report(r)["error"].toObject();
        EXPECT_EQ(Str(error["type"]), c.errorType);
        EXPECT_EQ(r.exitCode, std::string(c.errorType).empty() ? 0 : 1);
        if (c.errorType == std::string("EFOpenError")) {  // the failure names the working-folder path
            EXPECT_EQ(Str(error["message"]),
                      "Cannot open file \"" + layout.work + "/res/icon.ico\". No such file or directory");
        }
    }
}

TEST(DataFolders, InstalledSamplesAreFoundFromAnyFolder) {
    Layout layout;
    const std::string samples = layout.DataFolder() + "/samples";
    fs::create_directories(samples);
    fs::copy(SourceDir() + "/samples", samples);
    layout.Put(layout.DataFolder() + "/res/icon.ico", ReadTextFile(SourceDir() + "/res/icon.ico"));

    // No arguments: the default script, the tour with its include file.
    CommandResult r = layout.Inspect("");
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(Str(Report(r)["script"].toObject()["path"]), layout.DataFolder() + "/samples\\dev.qvs");

    // A sample named bare, as in the build folder.
    r = layout.Inspect("-run gallery.qvs");
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(Str(Report(r)["script"].toObject()["path"]), layout.DataFolder() + "/samples\\gallery.qvs");

    // A script of the working folder comes before an installed one of the same name.
    const std::string own = layout.work + "/gallery.qvs";
    layout.Put(own, ReadTextFile(samples + "/gallery.qvs"));
    r = layout.Inspect("-run gallery.qvs");
    EXPECT_EQ(Str(Report(r)["script"].toObject()["path"]), "gallery.qvs");
}

}  // namespace

// A memo's relative "file" path counts from the working folder; a file found only beside the
// script is taken from there; when neither folder holds it, the failure names the working-folder
// path, as it always did.
TEST(DataFolders, MemoFileIsLookedForBesideTheScriptAfterTheWorkingFolder) {
    struct Case {
        const char* what;
        bool inWorkingFolder, besideScript;
        const char* firstLine;  // the memo's first line, or "" for the open failure
    };
    const Case cases[] = {
        {"only beside the script", false, true, "beside"},
        {"in both: the working folder wins", true, true, "working"},
        {"only in the working folder", true, false, "working"},
        {"in neither", false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir root;
        const std::string work = root.Path() + "/work", scripts = root.Path() + "/scripts";
        fs::create_directories(work + "/res");
        fs::create_directories(scripts + "/texts");
        fs::copy_file(SourceDir() + "/res/icon.ico", work + "/res/icon.ico");
        std::ofstream(scripts + "/memo.qvs") << "script memo;\n$ITEMS {\ncreate form [Main];\ncreate sysmemo [infomemo];\n}\n"
                                                "$OBJECTS {\ninfomemo {\nfile texts\\notes.txt;\n}\n}\n$SHOWFORM;\n";
        if (c.inWorkingFolder) {
            fs::create_directories(work + "/texts");
            std::ofstream(work + "/texts/notes.txt") << "working\n";
        }
        if (c.besideScript) std::ofstream(scripts + "/texts/notes.txt") << "beside\n";
        const InspectResult r = RunInspect({"-run", scripts + "/memo.qvs"}, work);
        if (*c.firstLine == '\0') {
            EXPECT_NE(r.exitCode, 0) << r.raw;
            const std::string expected = "Cannot open file \"" + work + "/texts/notes.txt\".";
            EXPECT_EQ(Str(r.report["error"].toObject()["message"]).rfind(expected, 0), 0u) << r.raw;
            continue;
        }
        ASSERT_EQ(r.exitCode, 0) << r.raw;
        const QJsonObject memo = r.report["window"].toObject()["controls"].toArray().first().toObject();
        ASSERT_EQ(Str(memo["name"]), "infomemo") << r.raw;
        EXPECT_EQ(ToStrings(memo["lines"].toArray()), std::vector<std::string>{c.firstLine});
    }
}
