// Golden scripts of the window objects: each tests/golden/ui/NAME.qvs runs through the real
// qvlc-inspect in a fresh folder (with res/icon.ico and the files of tests/golden/ui/files), and
// the outcome, messages, window, unparented objects and host menu must read as NAME.expected.
// Sizes of auto-sized labels come from the fonts installed and are written as "auto".
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/InspectSupport.h"
#include "tests/TestSupport.h"

using namespace testing_support;

namespace {

namespace fs = std::filesystem;

QJsonValue WithoutMeasuredSizes(const QJsonValue& value);

QJsonArray ControlsWithoutMeasuredSizes(const QJsonArray& controls) {
    QJsonArray out;
    for (const QJsonValue& c : controls) out.append(WithoutMeasuredSizes(c));
    return out;
}

// "FOLDER/NAME.qvs:LINE" as "NAME.qvs:LINE": each run has a folder of its own.
QJsonObject OriginsByFileName(const QJsonObject& origins) {
    QJsonObject out;
    for (auto it = origins.begin(); it != origins.end(); ++it)
        out[it.key()] = QString::fromStdString(fs::path(Str(it.value())).filename().string());
    return out;
}

QJsonValue WithoutMeasuredSizes(const QJsonValue& value) {
    QJsonObject control = value.toObject();
    if (control.contains("origins")) control["origins"] = OriginsByFileName(control["origins"].toObject());
    if (control.value("auto_size").toBool() && control.value("class") == "TLabel") {
        control["width"] = "auto";
        control["height"] = "auto";
    }
    if (control.contains("controls"))
        control["controls"] = ControlsWithoutMeasuredSizes(control["controls"].toArray());
    return control;
}

std::string DescribeReport(const QJsonObject& report) {
    QJsonObject view;
    view["exit_code"] = report["exit_code"];
    view["error"] = report["error"];
    if (report["error"].isObject()) {
        QJsonObject error = report["error"].toObject();
        if (error.contains("file")) error["file"] = QString::fromStdString(fs::path(Str(error["file"])).filename());
        view["error"] = error;
    }
    view["messages"] = report["messages"];
    view["window"] = report["window"].isObject() ? WithoutMeasuredSizes(report["window"]) : QJsonValue();
    view["unparented"] = ControlsWithoutMeasuredSizes(report["unparented"].toArray());
    view["host_menu"] = report["host_menu"];
    return QJsonDocument(view).toJson(QJsonDocument::Indented).toStdString();
}

InspectResult RunGoldenScript(const fs::path& script, TempDir& dir) {
    for (const auto& file : fs::directory_iterator(fs::path(SourceDir()) / "tests/golden/ui/files"))
        dir.Write(file.path().filename().string(), ReadTextFile(file.path()));
    return InspectCopyOf(script, dir);
}

TEST(UiGolden, ScriptsShowTheirExpectedWindow) {
    const auto scripts = GoldenScripts("ui");
    for (const auto& script : scripts) {
        SCOPED_TRACE(script.filename().string());
        TempDir dir;
        const InspectResult r = RunGoldenScript(script, dir);
        const fs::path expectedPath = ExpectedFileOf(script);
        const std::string actual = DescribeReport(r.report);
        if (!fs::exists(expectedPath)) {
            std::ofstream(fs::path(script).replace_extension(".actual"), std::ios::binary) << actual;
            ADD_FAILURE() << "no " << expectedPath << "; wrote the actual report beside it";
            continue;
        }
        EXPECT_EQ(actual, ReadTextFile(expectedPath)) << r.raw;
        EXPECT_EQ(r.exitCode, r.report["exit_code"].toInt());
    }
    EXPECT_FALSE(scripts.empty());
}

// «clear;» then «load __NATIVECODE__;»: the memo holds exactly the native code.
TEST(UiGolden, MemoShowsExactlyTheNativeCode) {
    TempDir dir;
    const InspectResult r = RunGoldenScript(fs::path(SourceDir()) / "tests/golden/ui/memo_native.qvs", dir);
    const QJsonArray controls = r.report["window"].toObject()["controls"].toArray();
    ASSERT_FALSE(controls.isEmpty());
    const QJsonObject memo = controls.first().toObject();  // sent to the back
    EXPECT_EQ(Str(memo["class"]), "TMemo");
    EXPECT_EQ(ToStrings(memo["lines"].toArray()), ToStrings(r.report["native_code"].toArray()));
    EXPECT_FALSE(ToStrings(r.report["native_code"].toArray()).empty());
}

}  // namespace
