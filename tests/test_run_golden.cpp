// Golden scripts of the run: each tests/golden/run/NAME.qvs runs through the real qvlc-inspect, and
// the exit code, error, messages, application settings, published variables and the main window's
// colour, 3-D look, name, caption and script objects must read as NAME.expected.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/InspectSupport.h"
#include "tests/TestSupport.h"

using namespace testing_support;

namespace {

// Writes the report's fields as text lines in the fixed order of each NAME.expected, so a mismatch
// shows as differing lines: exit code, error and its place, messages, application settings,
// variables, window look, then labels and memos.
std::string DescribeReport(const QJsonObject& report) {
    std::ostringstream out;
    out << "exit: " << report["exit_code"].toInt() << "\n";
    if (report["error"].isObject()) {
        const QJsonObject error = report["error"].toObject();
        out << "error: " << Str(error["type"]) << ": " << Str(error["message"]) << "\n";
        // The error's place keeps only the file name, because the script runs from a copy in a
        // temporary folder whose path changes from run to run.
        if (error.contains("line"))
            out << "error at: " << std::filesystem::path(Str(error["file"])).filename().string() << ":"
                << error["line"].toInt() << "\n";
    }
    for (const std::string& message : ToStrings(report["messages"].toArray())) out << "message: " << message << "\n";
    const QJsonObject app = report["application"].toObject();
    out << "title: " << Str(app["title"]) << "\n";
    out << "hint_color: " << app["hint_color"].toInt() << "\n";
    out << "hint_hide_pause: " << app["hint_hide_pause"].toInt() << "\n";
    for (const QJsonValue& v : report["variables"].toArray()) {
        const auto record = ToStrings(v.toArray());
        // record.at throws when a variable record has fewer than three fields.
        out << "var: " << record.at(0) << " | " << record.at(1) << " | " << record.at(2) << "\n";
    }
    const QJsonObject window = report["window"].toObject();
    out << "window: color=" << window["color"].toInt() << " ctl3d=" << (window["ctl3d"].toBool() ? "true" : "false")
        << "\n";
    // Name and caption are written only when the window's name differs from "Form1".
    if (Str(window["name"]) != "Form1") {
        out << "window name: " << Str(window["name"]) << "\n";
        out << "window caption: " << Str(window["caption"]) << "\n";
    }
    const auto describeControls = [&out](const char* where, const QJsonArray& controls) {
        for (const QJsonValue& value : controls) {
            const QJsonObject c = value.toObject();
            // Only labels and memos are listed; every other class, such as the panel, is left out.
            if (Str(c["class"]) == "TLabel" || Str(c["class"]) == "TMemo")
                out << where << ": " << Str(c["class"]) << " " << Str(c["name"]) << " " << Str(c["caption"]) << "\n";
        }
    };
    describeControls("control", window["controls"].toArray());
    describeControls("unparented", report["unparented"].toArray());
    return out.str();
}

TEST(RunGolden, ScriptsReportTheirExpectedRun) {
    const auto scripts = GoldenScripts("run");
    for (const auto& script : scripts) {
        SCOPED_TRACE(script.filename().string());
        TempDir dir;
        // Each script is copied into its own temporary folder; the raw output is printed when the
        // description differs.
        const auto r = InspectCopyOf(script, dir);
        EXPECT_EQ(DescribeReport(r.report), ReadTextFile(ExpectedFileOf(script))) << r.raw;
        // The process's own exit code must agree with the one the report states.
        EXPECT_EQ(r.exitCode, r.report["exit_code"].toInt());
    }
    // An empty golden folder fails here instead of passing with nothing checked.
    EXPECT_FALSE(scripts.empty());
}

}  // namespace
