// Every sample runs through qvlc-inspect without error, shows what it is meant to
// show, and gives qvlc-inspect --lint nothing to report.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tests/InspectSupport.h"
#include "tests/TestSupport.h"

using namespace testing_support;

namespace {

// Main scripts of samples/: files whose name is their namespace. Include parts are listed apart.
const char* const kSamples[] = {"dev", "code", "dialog", "notes", "gallery"};
// Matched by exact file name and left out of MainSamples, so these tests never run them on their
// own.
const char* const kIncludeParts[] = {"devparts.qvs"};

// Returns the first main-window control with that name, or an empty object whose fields then read
// as "" or 0; an empty result is how a test proves a control is absent.
QJsonObject Control(const QJsonObject& report, const std::string& name) {
    for (const auto& c : report["window"].toObject()["controls"].toArray())
        if (Str(c.toObject()["name"]) == name) return c.toObject();
    return {};
}

std::string Caption(const QJsonObject& report, const std::string& name) {
    return Str(Control(report, name)["caption"]);
}

// Runs the sample by its file name, with the source folder as working directory.
InspectResult RunSample(const std::string& name) { return RunInspect({"-run", name + ".qvs"}, SourceDir()); }

}  // namespace

// Every main script of samples/, by its namespace: all .qvs files but the include parts.
std::vector<std::string> MainSamples() {
    std::vector<std::string> names;
    // Only the folder's top level is listed, and the sort gives a fixed order because
    // directory_iterator yields entries in no set order.
    for (const auto& entry : std::filesystem::directory_iterator(SourceDir() + "/samples")) {
        const std::string file = entry.path().filename().string();
        if (entry.path().extension() != ".qvs") continue;
        if (std::find(std::begin(kIncludeParts), std::end(kIncludeParts), file) != std::end(kIncludeParts)) continue;
        names.push_back(entry.path().stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(Samples, TheFolderHoldsTheListedSamples) {
    // Extra samples in the folder are allowed; only the listed names must be present.
    const std::vector<std::string> found = MainSamples();
    for (const char* sample : kSamples)
        EXPECT_NE(std::find(found.begin(), found.end(), sample), found.end()) << sample;
}

TEST(Samples, EachRunsWithoutErrorAndHasNothingToLint) {
    // Runs every main sample found, not just the listed ones, so a sample added to the folder is
    // checked at once.
    for (const std::string& sample : MainSamples()) {
        SCOPED_TRACE(sample);
        const InspectResult r = RunSample(sample);
        EXPECT_EQ(r.exitCode, 0) << r.raw;
        EXPECT_TRUE(r.report["error"].isNull());
        EXPECT_TRUE(r.report["messages"].toArray().isEmpty());
        // A main script's namespace must equal its file stem, as the comment on kSamples requires.
        EXPECT_EQ(Str(r.report["script"].toObject()["namespace"]), sample);
        EXPECT_FALSE(r.report["window"].toObject()["controls"].toArray().isEmpty());

        // Lint calls the built qvlc-inspect directly with Qt's offscreen platform set in its
        // environment, and must succeed and print nothing.
        const CommandResult lint = RunCommand("QT_QPA_PLATFORM=offscreen " + ShellQuote(BinDir() + "/qvlc-inspect") +
                                                  " --lint -run " + sample + ".qvs",
                                              SourceDir());
        EXPECT_EQ(lint.exitCode, 0) << lint.out;
        EXPECT_EQ(lint.out, "");
    }
}

TEST(Samples, TheDefaultScriptIsTheDevTour) {
    // With no arguments the program runs its default script, which must be the dev tour.
    const InspectResult r = RunInspect({}, SourceDir());
    ASSERT_EQ(r.exitCode, 0) << r.raw;
    const QJsonObject script = r.report["script"].toObject();
    EXPECT_EQ(Str(script["namespace"]), "dev");
    EXPECT_EQ(Str(script["ref"]), "qvlc-dev");
    EXPECT_EQ(Str(script["version"]), "1.2");
    EXPECT_EQ(Str(r.report["application"].toObject()["title"]), "QVLC tour");
    EXPECT_EQ(r.report["application"].toObject()["hint_hide_pause"].toInt(), 30000);

    const QJsonObject window = r.report["window"].toObject();
    EXPECT_EQ(Str(window["name"]), "Tour");
    // The caption ends with a start time that differs between runs, so only its beginning is
    // compared.
    EXPECT_TRUE(Str(window["caption"]).starts_with("QVLC tour - started ")) << Str(window["caption"]);
    EXPECT_EQ(Str(window["position"]), "poDesktopCenter");

    // The include file brought the library values into the VAR block; the window's hint lists them.
    std::vector<std::string> names;
    // Only the first field of each variable record, its name, is collected.
    for (const auto& v : r.report["variables"].toArray()) names.push_back(Str(v.toArray()[0]));
    for (const char* name : {"product", "today", "memory", "cpus", "windows", "pi", "sine"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    EXPECT_TRUE(Str(window["hint"]).starts_with("Quorvel Compilator 1.2 preview release\rToday: ")) << Str(window["hint"]);

    // A value of every library, the script's facts and the application's title, each with a hint.
    EXPECT_EQ(Caption(r.report, "Product"), "Quorvel Compilator 1.2 preview release");
    // The memory figures depend on the machine, so only the fixed pieces " MB, " and "% in use"
    // are checked.
    EXPECT_NE(Caption(r.report, "Memory").find(" MB, "), std::string::npos) << Caption(r.report, "Memory");
    EXPECT_TRUE(Caption(r.report, "Memory").ends_with("% in use")) << Caption(r.report, "Memory");
    EXPECT_FALSE(Caption(r.report, "Cpus").empty());
#ifdef _WIN32
    EXPECT_TRUE(Caption(r.report, "Windows").starts_with("Windows ")) << Caption(r.report, "Windows");
#else
    // No Windows version record on Linux: the row shows nothing, and no name stands before it.
    EXPECT_EQ(Caption(r.report, "Windows"), "");
#endif
    // An empty object means no control of that name exists.
    EXPECT_TRUE(Control(r.report, "WindowsName").isEmpty());
    EXPECT_EQ(Caption(r.report, "Numbers"), "pi = 3.14159265358979\rsquare root of 2 = 1.4142135623731");
    EXPECT_EQ(Caption(r.report, "Facts"), "dev, ref qvlc-dev, version 1.2");
    EXPECT_EQ(Caption(r.report, "Title"), "QVLC tour");
    EXPECT_EQ(Caption(r.report, "TodayName"), "Today");
    // It says a script drew it, which one (the path the program found), and how to run one's own.
    EXPECT_NE(Caption(r.report, "Subtitle").find("A script drew this window"), std::string::npos);
    // The Drawn label shows the very path the report gives for the script.
    EXPECT_EQ(Caption(r.report, "Drawn"), Str(script["path"]));
    EXPECT_TRUE(Caption(r.report, "Drawn").ends_with("dev.qvs")) << Caption(r.report, "Drawn");
    EXPECT_EQ(Caption(r.report, "Own"), "cmpqvl12 -run FILE.qvs  runs a script of your own,\r"
                                        "cmpqvl12 --watch FILE.qvs  redraws it at each save.");
    // Each listed row must carry a non-empty hint.
    for (const char* name : {"Product", "Today", "Memory", "Cpus", "Windows", "Numbers", "Drawn", "Facts", "Title"})
        EXPECT_FALSE(Str(Control(r.report, name)["hint"]).empty()) << name;
    EXPECT_EQ(Str(Control(r.report, "Mono")["font"].toObject()["name"]), "dejavu sans mono");
    EXPECT_EQ(Control(r.report, "Banner")["color"].toInt(), 6306335);
}

// Nothing covers the tour: no memo, every label inside the client area and clear of the
// icon panel, and only the transparent labels on the banner stand over another label.
TEST(Samples, NothingCoversTheTour) {
    const InspectResult r = RunInspect({}, SourceDir());
    ASSERT_EQ(r.exitCode, 0) << r.raw;
    const QJsonObject window = r.report["window"].toObject();
    const int clientWidth = window["client_width"].toInt(), clientHeight = window["client_height"].toInt();
    struct Box {
        std::string name;
        int left, top, right, bottom;
        bool transparent;
    };
    // Turns left, top, width and height into edges: left 10 with width 30 gives right 40.
    const auto boxOf = [](const QJsonObject& c) {
        const int left = c["left"].toInt(), top = c["top"].toInt();
        return Box{Str(c["name"]), left, top, left + c["width"].toInt(), top + c["height"].toInt(),
                   c["transparent"].toBool()};
    };
    // Strict comparisons: boxes that only touch, as right 40 against left 40, do not overlap.
    const auto overlap = [](const Box& a, const Box& b) {
        return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    };
    std::vector<Box> labels;
    // If several panels exist, the last one read is kept.
    Box panel{};
    for (const auto& value : window["controls"].toArray()) {
        const QJsonObject c = value.toObject();
        EXPECT_NE(Str(c["class"]), "TMemo");
        if (Str(c["class"]) == "TPanel") panel = boxOf(c);
        if (Str(c["class"]) == "TLabel") labels.push_back(boxOf(c));
    }
    // These guards keep the checks below from passing on a window with few labels or no panel.
    ASSERT_GT(labels.size(), 20u);
    ASSERT_GT(panel.right, 0);
    for (size_t i = 0; i < labels.size(); ++i) {
        const Box& a = labels[i];
        SCOPED_TRACE(a.name);
        EXPECT_GE(a.left, 0);
        EXPECT_GE(a.top, 0);
        EXPECT_LE(a.right, clientWidth);
        EXPECT_LE(a.bottom, clientHeight);
        EXPECT_FALSE(overlap(a, panel));
        // Each pair is compared once, j after i, and skipped when either label is transparent.
        for (size_t j = i + 1; j < labels.size(); ++j) {
            if (a.transparent || labels[j].transparent) continue;
            EXPECT_FALSE(overlap(a, labels[j])) << labels[j].name;
        }
    }
}

// The memo demonstration: a memo that fills the window shows the script's native code.
TEST(Samples, CodeShowsItsNativeCodeInAMemo) {
    const InspectResult r = RunSample("code");
    ASSERT_EQ(r.exitCode, 0) << r.raw;
    const QJsonObject memo = Control(r.report, "infomemo");
    EXPECT_EQ(Str(memo["align"]), "alClient");
    const std::vector<std::string> native = ToStrings(r.report["native_code"].toArray());
    // The memo's lines must equal the native code line for line, and one known line must be among
    // them, so an empty code can't pass.
    EXPECT_EQ(ToStrings(memo["lines"].toArray()), native);
    EXPECT_NE(std::find(native.begin(), native.end(), "CODEGREET START"), native.end());
    EXPECT_TRUE(Str(memo["hint"]).starts_with("The native code: ")) << Str(memo["hint"]);
}

TEST(Samples, DialogHasAFixedCentredFrame) {
    const InspectResult r = RunSample("dialog");
    ASSERT_EQ(r.exitCode, 0) << r.raw;
    const QJsonObject window = r.report["window"].toObject();
    EXPECT_EQ(Str(window["caption"]), "About this computer");
    EXPECT_EQ(Str(window["border_style"]), "bsDialog");
    EXPECT_EQ(Str(window["position"]), "poDesktopCenter");
    EXPECT_EQ(Caption(r.report, "Heading"), "About this computer");
    EXPECT_TRUE(Caption(r.report, "Body").starts_with("Memory: ")) << Caption(r.report, "Body");
}

TEST(Samples, NotesShowsTheTextFileThenTheLinkedCode) {
    const InspectResult r = RunSample("notes");
    ASSERT_EQ(r.exitCode, 0) << r.raw;
    const std::vector<std::string> lines = ToStrings(Control(r.report, "infomemo")["lines"].toArray());
    const std::vector<std::string> linked = ToStrings(r.report["linked_code"].toArray());
    // The memo must hold more lines than the linked code, which also keeps the subtraction below
    // inside the vector.
    ASSERT_GT(lines.size(), linked.size());
    EXPECT_EQ(lines.front(), "QVLC notes");
    // The memo's last lines are the linked code in order, after the text file's lines that begin
    // with "QVLC notes".
    EXPECT_EQ(std::vector<std::string>(lines.end() - static_cast<long>(linked.size()), lines.end()), linked);
    EXPECT_EQ(Str(Control(r.report, "infomemo")["hint"]), "The memo's text can be edited, but nothing reads it back.");
}

TEST(Samples, GalleryLabelsKeepTheirCapitalsColoursAndFonts) {
    const InspectResult r = RunSample("gallery");
    ASSERT_EQ(r.exitCode, 0) << r.raw;
    EXPECT_EQ(Str(r.report["window"].toObject()["caption"]), "Colours and fonts");
    EXPECT_EQ(Caption(r.report, "Red"), "Red text");
    EXPECT_EQ(Control(r.report, "Blue")["font"].toObject()["color"].toInt(), 0xC8501E);
    EXPECT_EQ(Str(Control(r.report, "Mono")["font"].toObject()["name"]), "dejavu sans mono");
    EXPECT_EQ(Control(r.report, "OnNavy")["color"].toInt(), 6306335);
    // "\r" separates caption lines, so an empty line in the caption appears as "\r\r".
    EXPECT_EQ(Caption(r.report, "Lines"), "A caption of\rthree lines,\r\rand one after an empty line");
}
