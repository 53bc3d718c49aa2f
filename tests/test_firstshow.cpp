// The first show of a form on real Qt widgets (offscreen): a memo's document is filled once the
// window is mapped, yet whoever looks once show returns (a paint, a test) sees the same text,
// cursor and scroll position as when it was filled before.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QWidget>

#include <string>
#include <vector>

#include "app/HostForm.h"
#include "app/Driver.h"
#include "platform/Controls.h"
#include "platform/qt/QtBackend.h"
#include "tests/TestSupport.h"

namespace {

using namespace qvlc::platform;

std::vector<std::string> NumberedLines(int count) {
    std::vector<std::string> lines;
    for (int i = 1; i <= count; ++i) lines.push_back("line " + std::to_string(i));
    return lines;
}

QString Joined(const std::vector<std::string>& lines) {
    QStringList parts;
    for (const auto& line : lines) parts << QString::fromStdString(line);
    return parts.join('\n');
}

class FirstShowTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::StartTest();
        form = &qvlc::app::CreateHostForm(testing_support::TestSession(), testing_support::SourceDir() + "/res/icon.ico");
        memo = new TMemo(form);
        memo->SetParent(form);
        memo->SetBounds(0, 0, 300, 200);
        memo->AddLines(lines);
    }
    void TearDown() override { testing_support::StartTest(); }

    QPlainTextEdit* MemoWidget() const { return qobject_cast<QPlainTextEdit*>(qt::WidgetFor(*memo)); }

    const std::vector<std::string> lines = NumberedLines(2000);
    qvlc::app::TForm1* form = nullptr;
    TMemo* memo = nullptr;
};

TEST_F(FirstShowTest, MemoHoldsItsLinesWhenShowReturns) {
    form->Show();
    // No event has been processed yet: nothing could have painted an empty memo.
    QPlainTextEdit* widget = MemoWidget();
    ASSERT_NE(widget, nullptr);
    EXPECT_TRUE(widget->isVisible());
    EXPECT_EQ(widget->toPlainText(), Joined(lines));
    EXPECT_EQ(widget->textCursor().position(), 0);
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(widget->verticalScrollBar()->value(), 0);
    EXPECT_EQ(widget->cursorForPosition(QPoint(4, 4)).block().text(), "line 1");
}

TEST_F(FirstShowTest, RealisedFormHasTheTextBeforeAnyShow) {
    qt::RealizeForm(*form);
    ASSERT_NE(MemoWidget(), nullptr);
    EXPECT_FALSE(MemoWidget()->isVisible());
    EXPECT_EQ(MemoWidget()->toPlainText(), Joined(lines));
}

TEST_F(FirstShowTest, LinesChangedLaterAreShownAtOnce) {
    form->Show();
    memo->AddLine("one more");
    EXPECT_EQ(MemoWidget()->toPlainText(), Joined(lines) + "\none more");
    form->Show();  // showing a shown form changes nothing
    EXPECT_EQ(MemoWidget()->toPlainText(), Joined(lines) + "\none more");
}

}  // namespace
