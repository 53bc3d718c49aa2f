// Golden scripts of the built-in libraries: each tests/golden/libs/NAME.qvs runs through the real
// qvlc-inspect, and the window caption, its label captions and any error must read as NAME.expected.
// "{date}" in an expected file stands for today's date in the user's short date format.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Locale.h"
#include "tests/InspectSupport.h"
#include "tests/TestSupport.h"

using namespace testing_support;

namespace {

// The window caption, each label as "name: caption", and the error, one per line.
std::string DescribeReport(const QJsonObject& report) {
    std::ostringstream out;
    const QJsonObject window = report["window"].toObject();
    if (!window.isEmpty()) out << "window: " << Str(window["caption"]) << "\n";
    for (const QJsonValue& control : window["controls"].toArray()) {
        const QJsonObject c = control.toObject();
        if (Str(c["class"]) == "TLabel") out << Str(c["name"]) << ": " << Str(c["caption"]) << "\n";
    }
    for (const std::string& message : ToStrings(report["messages"].toArray())) out << "message: " << message << "\n";
    if (report["error"].isObject()) {
        const QJsonObject error = report["error"].toObject();
        out << "error: " << Str(error["type"]) << ": " << Str(error["message"]) << "\n";
    }
    return out.str();
}

std::string WithDate(std::string expected, const std::string& date) {
    for (size_t at; (at = expected.find("{date}")) != std::string::npos;) expected.replace(at, 6, date);
    return expected;
}

TEST(LibsGolden, ScriptsShowTheirExpectedLabels) {
    qvlc::platform::ResetLocaleOverride();
    qvlc::platform::InjectClock({});
    const auto scripts = GoldenScripts("libs");
    for (const auto& script : scripts) {
        SCOPED_TRACE(script.filename().string());
        TempDir dir;
        const std::string expected = ReadTextFile(ExpectedFileOf(script));
        const std::string before = qvlc::platform::FormatShortDate(qvlc::platform::LocalNow());
        const auto r = InspectCopyOf(script, dir);
        const std::string after = qvlc::platform::FormatShortDate(qvlc::platform::LocalNow());
        const std::string actual = DescribeReport(r.report);
        // A run across midnight may show either day.
        if (actual != WithDate(expected, after)) {
            EXPECT_EQ(actual, WithDate(expected, before)) << r.raw;
        }
    }
    EXPECT_FALSE(scripts.empty());
}

// A reference nested 20,000 deep ends the start-up with the depth error, naming the line that holds it.
TEST(LibsGolden, DeeplyNestedReferenceIsAStartUpErrorAtItsLine) {
    TempDir dir;
    dir.WriteIcon();
    std::string deep;
    for (int i = 0; i < 20000; ++i) deep += "$math.sqrt(";
    deep += "16" + std::string(20000, ')');
    const std::string script = dir.Write("deep.qvs",
                                         "script deep;\n"
                                         "$VAR {\n"
                                         "    shallow=$math.sqrt(16);\n"
                                         "    deep=" + deep + ";\n"
                                         "}\n"
                                         "$ITEMS {\n    create form [Main];\n}\n$SHOWFORM;\n");
    const auto r = RunInspect({"-run", script}, dir.Path());
    EXPECT_EQ(r.exitCode, 1) << r.raw.substr(0, 2000);
    const QJsonObject error = r.report["error"].toObject();
    EXPECT_EQ(Str(error["type"]), "ENestingError");
    EXPECT_EQ(Str(error["message"]), "References are nested more than 256 levels deep (the limit)");
    EXPECT_EQ(Str(error["file"]), script);
    EXPECT_EQ(error["line"].toInt(), 4);
}

}  // namespace
