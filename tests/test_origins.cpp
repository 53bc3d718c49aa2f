// The report's "origins": for each window object, the script line that set each property,
// as FILE:LINE of the file the line was written in (an include file for what it set). Lines
// that set nothing (a memo's title, an unknown name, a line outside the block) are not there.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/InspectSupport.h"
#include "tests/TestSupport.h"

using namespace testing_support;

namespace {

const char* const kHeader = "#PROJECT REF=\"demo\" VERSION=\"1.0\"\nscript demo;\n";

struct OriginCase {
    const char* what;
    std::string objects;  // the $ITEMS and $OBJECTS blocks, after the header
    std::string include;  // parts.qvs, when not empty
    std::string object;   // the object's name; "" for the window
    std::map<std::string, std::string> origins;
};

// The origins of the window or of its control of that name, with the file names alone.
std::map<std::string, std::string> OriginsOf(const QJsonObject& report, const std::string& name) {
    const QJsonObject window = report["window"].toObject();
    QJsonObject object = window;
    if (!name.empty())
        for (const auto& c : window["controls"].toArray())
            if (Str(c.toObject()["name"]) == name) object = c.toObject();
    std::map<std::string, std::string> out;
    const QJsonObject origins = object["origins"].toObject();
    for (auto it = origins.begin(); it != origins.end(); ++it) {
        const std::string where = Str(it.value());
        out[it.key().toStdString()] = where.substr(where.find_last_of("/\\") + 1);
    }
    return out;
}

class Origins : public testing::TestWithParam<OriginCase> {};

TEST_P(Origins, NameTheLineThatSetEachProperty) {
    const OriginCase& c = GetParam();
    TempDir dir;
    dir.WriteIcon();
    dir.Write("demo.qvs", kHeader + c.objects);
    if (!c.include.empty()) dir.Write("parts.qvs", c.include);
    const InspectResult r = RunInspect({"-run", "demo.qvs"}, dir.Path());
    ASSERT_EQ(r.exitCode, 0) << r.raw;
    EXPECT_EQ(OriginsOf(r.report, c.object), c.origins) << r.raw;
}

const OriginCase kCases[] = {
    {"form and label lines, each with its line",
     "$ITEMS {\n create form [Main];\n create label [L];\n}\n"        // 3-6
     "$OBJECTS {\n Main {\n  property title=Demo;\n  property width=300;\n }\n"  // 7-11
     " L {\n  property left=5;\n  property top=9;\n }\n}\n",          // 12-15
     "", "L", {{"left", "demo.qvs:13"}, {"top", "demo.qvs:14"}}},
    {"the window's own lines",
     "$ITEMS {\n create form [Main];\n}\n"                              // 3-5
     "$OBJECTS {\n Main {\n  property title=Demo;\n  property width=300;\n }\n}\n",  // 6-11
     "", "", {{"title", "demo.qvs:8"}, {"width", "demo.qvs:9"}}},
    {"a property set twice names its last line",
     "$ITEMS {\n create form [Main];\n create label [L];\n}\n"
     "$OBJECTS {\n L {\n  property left=5;\n  property left=7;\n }\n}\n",  // L block 8-11
     "", "L", {{"left", "demo.qvs:10"}}},
    {"remarks and block comments keep the lines where they were written",
     "$ITEMS {\n create form [Main];\n create label [L];\n}\n"
     "$OBJECTS {\n L {\n  // a remark\n  /*\n  a block comment\n  */\n  property title=x;\n }\n}\n",
     "", "L", {{"title", "demo.qvs:13"}}},
    {"lines that set nothing are not origins",
     "$ITEMS {\n create form [Main];\n create label [L];\n}\n"
     "$OBJECTS {\n L {\n  property bogus=1;\n  property title=x;\n }\n}\n",
     "", "L", {{"title", "demo.qvs:10"}}},
    {"a memo's title line sets nothing",
     "$ITEMS {\n create form [Main];\n create sysmemo [infomemo];\n}\n"
     "$OBJECTS {\n infomemo {\n  property title=x;\n  property hint=h;\n }\n}\n",
     "", "infomemo", {{"hint", "demo.qvs:10"}}},
    {"a property set in an include file names that file",
     "$ITEMS {\n create form [Main];\n create label [L];\n}\n"
     "$OBJECTS {\n L {\n  property title=x;\n  $INCLUDE {\n   (in \"parts.qvs\");\n  }\n }\n}\n",
     "script demo;\nproperty left=40;\n", "L", {{"left", "parts.qvs:2"}, {"title", "demo.qvs:9"}}},
};

INSTANTIATE_TEST_SUITE_P(Report, Origins, testing::ValuesIn(kCases));

}  // namespace
