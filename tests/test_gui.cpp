// The script window on real Qt widgets (offscreen): the icon panel, the host
// menu, hover, code views, About, "Stop script", labels and the memo as drawn.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QCursor>
#include <QEnterEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <functional>

#include "app/HostForm.h"
#include "app/Driver.h"
#include "core/Evaluate.h"
#include "core/Lint.h"
#include "core/Session.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/qt/QtBackend.h"
#include "tests/TestSupport.h"
#include "ui/HostMenu.h"
#include "ui/ScriptObjects.h"

using testing_support::TestSession;

namespace {

using namespace qvlc::platform;
using testing_support::RecordedMessages;

// Runs five rounds of pending events, so work that queues further work (layout, repaint, deferred
// handlers) gets a few passes. It does not wait for timers that are not yet due.
void Settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// Sends the press and release straight to the widget with sendEvent, so the handlers have run when
// this returns. The release carries Qt::NoButton as the held buttons, as a real release does. The
// default point (5,5) on the icon lies inside its 32x32 area.
void Click(QWidget* widget, Qt::MouseButton button, QPoint at = {5, 5}) {
    const QPointF local(at), global(widget->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, button, button, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, button, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
}

// The enter event carries local, window and global positions but does not move the real pointer.
// Tests whose outcome depends on where the pointer is call QCursor::setPos first.
void Enter(QWidget* widget) {
    QEnterEvent e(QPointF(1, 1), QPointF(1, 1), widget->mapToGlobal(QPointF(1, 1)));
    QApplication::sendEvent(widget, &e);
}

// A bare Leave has no position. In the hover test, whether a Leave restores the panel depends on
// where QCursor was set beforehand.
void Leave(QWidget* widget) {
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(widget, &e);
}

// grab() renders the window and its children into an image, so this reads what painting produced.
// `at` is in window coordinates.
QColor PixelOf(QWidget* window, QPoint at) { return window->grab().toImage().pixelColor(at); }

// While a popup menu is open, `onMenu` runs on it and then the menu closes.
class PopupWatch {
public:
    // A 20 ms timer polls for the popup. Click only returns once the menu has closed, so the timer
    // fires inside the menu's own event loop. Closing the menu in the callback is what lets that
    // loop end. The timer keeps running for as long as the watch object lives.
    explicit PopupWatch(std::function<void(QMenu&)> onMenu) : onMenu_(std::move(onMenu)) {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // Ticks that find no popup do nothing.
            if (!menu) return;
            ++opened_;
            // The position is read before onMenu_, while the menu is surely still on screen.
            position_ = menu->geometry().topLeft();
            onMenu_(*menu);
            // Any action the callback triggered has already run before the menu closes.
            menu->close();
        });
        timer_.start();
    }
    int Opened() const { return opened_; }
    QPoint Position() const { return position_; }

private:
    std::function<void(QMenu&)> onMenu_;
    QTimer timer_;
    int opened_ = 0;
    QPoint position_;
};

// Searches depth first through submenus and returns the first match in menu order, or nullptr.
// "Show native code" is not among the four top-level entries, so it can only be found through this
// recursion into a submenu.
QAction* FindAction(QMenu& menu, const QString& text) {
    for (QAction* a : menu.actions()) {
        if (a->text() == text) return a;
        if (a->menu())
            if (QAction* inner = FindAction(*a->menu(), text)) return inner;
    }
    return nullptr;
}

class GuiTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The form is created after StartTest, and its address is kept for the test body.
        testing_support::StartTest();
        form = &qvlc::app::CreateHostForm(testing_support::TestSession(), testing_support::SourceDir() + "/res/icon.ico");
    }
    void TearDown() override { testing_support::StartTest(); }

    // Runs a form object with the given block lines and the objects after it, then shows the window.
    void Run(const std::vector<std::string>& objectLines, const std::vector<std::pair<std::string, std::string>>& objects) {
        // Run({}) builds the three lines "script t;", "BEGIN OBJECTS", "END OBJECTS". The
        // native-code view later shows exactly these, joined with CR.
        std::vector<std::string> code{"script t;", "BEGIN OBJECTS"};
        code.insert(code.end(), objectLines.begin(), objectLines.end());
        code.push_back("END OBJECTS");
        TestSession().nativeCode = qvlc::core::MakeNativeCode(qvlc::core::MakeLines(code));
        // These three fixed lines are the linked code; the first code-view entry shows them.
        TestSession().linkedCode = qvlc::core::MakeLines({"script t;", "$OBJECTS {", "}"});
        const qvlc::core::NativeCode& native = TestSession().nativeCode;
        // Cuts the form's section out of the native lines, bounded by 1 and the script's line
        // count. For Run({}) the bounds are 1 and 3.
        const auto formSection = qvlc::core::BlockView::Slice(native.lines, 1, static_cast<long long>(code.size()));
        // Objects are built in the listed order. The "form" kind sets up the host form from the
        // section; every other kind is created from the whole native code.
        for (const auto& [kind, name] : objects) {
            if (kind == "form") qvlc::ui::SetupScriptForm(TestSession(), *form, name, formSection);
            else qvlc::ui::CreateScriptObject(TestSession(), native, kind, name);
        }
        // Show and Settle come before the window is fetched, so geometry and pixels reflect the
        // laid-out, painted state.
        qvlc::app::HandOverWindow(TestSession());
        form->Show();
        Settle();
        window = qt::WidgetFor(*form);
        ASSERT_NE(window, nullptr);
    }

    QWidget* PanelWidget() { return qt::WidgetFor(*TestSession().objects.menuPanel); }
    // The icon is the panel's first control; at(0) throws if the panel has none.
    QWidget* IconWidget() { return qt::WidgetFor(*TestSession().objects.menuPanel->Controls().at(0)); }

    qvlc::app::TForm1* form = nullptr;
    QWidget* window = nullptr;
};

TEST_F(GuiTest, PanelTouchesTheCornerAndFollowsAResize) {
    Run({"OBJMAIN START", "property color.i=255;", "OBJMAIN END"}, {{"form", "Main"}});
    // The panel sits in the bottom-right corner: 440 = 480 - 40 and 209 = 249 - 40.
    EXPECT_EQ(window->size(), QSize(480, 249));
    EXPECT_EQ(PanelWidget()->geometry(), QRect(440, 209, 40, 40));
    // The 32x32 icon leaves a 4-pixel margin on every side of the 40x40 panel.
    EXPECT_EQ(IconWidget()->geometry(), QRect(4, 4, 32, 32));
    window->resize(600, 330);
    Settle();
    EXPECT_EQ(form->ClientWidth(), 600);
    // After the resize the corner moves to 600 - 40 = 560 and 330 - 40 = 290.
    EXPECT_EQ(PanelWidget()->geometry(), QRect(560, 290, 40, 40));
    // The panel blends into the red window; the icon is drawn inside it.
    EXPECT_EQ(PixelOf(window, {561, 291}), QColor(255, 0, 0));
    // Point (580,310) is offset (20,20) inside the panel, which falls on the icon, not the panel
    // face.
    EXPECT_NE(PixelOf(window, {580, 310}), QColor(255, 0, 0));
}

TEST_F(GuiTest, ClickOnTheIconOpensTheMenuAtTheComputedPoint) {
    Run({"OBJMAIN START", "property left=100;", "property top=50;", "OBJMAIN END"}, {{"form", "Main"}});
    // left=100 and top=50 place the frame's top-left, as form->Left() and Top() report.
    EXPECT_EQ(window->frameGeometry().topLeft(), QPoint(100, 50));
    QStringList entries;
    PopupWatch watch([&](QMenu& menu) {
        for (QAction* a : menu.actions()) entries << a->text();
    });
    Click(IconWidget(), Qt::LeftButton);
    EXPECT_EQ(watch.Opened(), 1);
    // The menu opens at the form's position plus the panel's offset, here (100 + 440, 50 + 209) =
    // (540, 259).
    EXPECT_EQ(watch.Position(), QPoint(form->Left() + 440, form->Top() + 209));
    EXPECT_EQ(entries, (QStringList{"Update form", "Stop script", "Script Code", "About Quorvel"}));
    // Once the menu has closed, the panel is back to clBtnFace.
    EXPECT_EQ(TestSession().objects.menuPanel->Color(), clBtnFace);
}

TEST_F(GuiTest, RightClickOnTheWindowOrIconOpensNothing) {
    Run({}, {{"form", "Main"}});
    PopupWatch watch([](QMenu&) {});
    // A right-click is tried both as raw mouse events and as a context-menu event.
    Click(window, Qt::RightButton, {100, 100});
    QContextMenuEvent context(QContextMenuEvent::Mouse, QPoint(100, 100), window->mapToGlobal(QPoint(100, 100)));
    QApplication::sendEvent(window, &context);
    Click(IconWidget(), Qt::RightButton);
    // About 50 ms of waiting and settling is longer than the watch's 20 ms poll, so a popup opened
    // late would still have been counted.
    for (int i = 0; i < 5; ++i) {
        Settle();
        QThread::msleep(10);
    }
    EXPECT_EQ(watch.Opened(), 0);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(GuiTest, HoverHighlightsAndLeavingRestores) {
    // The test expects 16711680 to be drawn as pure blue (0,0,255); this and the other colour
    // checks show the low byte as red.
    Run({"OBJMAIN START", "property color.i=16711680;", "OBJMAIN END"}, {{"form", "Main"}});
    TPanel& panel = *TestSession().objects.menuPanel;
    // (460,229) is the panel's centre: (440 + 20, 209 + 20).
    QCursor::setPos(window->mapToGlobal(QPoint(460, 229)));
    Enter(PanelWidget());
    Settle();
    EXPECT_EQ(panel.Color(), clYellow);
    EXPECT_EQ(panel.BorderStyle(), TBorderStyle::bsSingle);
    // Column 440 is the panel's leftmost column, where the single border is drawn while
    // highlighted.
    EXPECT_EQ(PixelOf(window, {440, 230}), QColor(0, 0, 0));      // the single border
    EXPECT_EQ(PixelOf(window, {442, 230}), QColor(255, 255, 0));  // the yellow face

    // Onto the icon: the pointer is still inside the panel, the highlight stays.
    Enter(IconWidget());
    // Qt sends these when the pointer moves into a child widget. Because QCursor is still over the
    // panel, the Leave must not drop the highlight.
    Leave(PanelWidget());
    EXPECT_EQ(panel.Color(), clYellow);

    // The pointer is moved out first, so this Leave is a real exit.
    QCursor::setPos(window->mapToGlobal(QPoint(100, 100)));
    Leave(PanelWidget());
    Settle();
    EXPECT_EQ(panel.Color(), 16711680);
    EXPECT_EQ(panel.BorderStyle(), TBorderStyle::bsNone);
    EXPECT_EQ(PixelOf(window, {440, 230}), QColor(0, 0, 255));
}

TEST_F(GuiTest, MenuEntriesShowCodeViewsAndAbout) {
    Run({}, {{"form", "Main"}});
    // Each entry gets its own watch. The previous one is destroyed at the end of its iteration,
    // which stops its timer.
    for (const char* entry : {"Update form", "Show procceded code", "Show native code", "About Quorvel"}) {
        PopupWatch watch([&](QMenu& menu) {
            QAction* action = FindAction(menu, entry);
            ASSERT_NE(action, nullptr) << entry;
            // The action is triggered while the menu is still open; the watch closes the menu
            // afterwards.
            action->trigger();
        });
        Click(IconWidget(), Qt::LeftButton);
        EXPECT_EQ(watch.Opened(), 1) << entry;
    }
    // Four entries give three messages. "Update form" records none; the others record, in order,
    // the linked code, the native code and the About text.
    ASSERT_EQ(RecordedMessages().size(), 3u);
    EXPECT_EQ(RecordedMessages()[0], "script t;\r$OBJECTS {\r}");
    EXPECT_EQ(RecordedMessages()[1], "script t;\rBEGIN OBJECTS\rEND OBJECTS");
    EXPECT_EQ(RecordedMessages()[2], qvlc::ui::AboutText());
    // rfind at position 0 returning 0 is a starts-with check.
    EXPECT_EQ(RecordedMessages()[2].rfind("This is sample of Quorvel program.\r", 0), 0u);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(GuiTest, StopScriptEndsTheMessageLoopWithZero) {
    Run({}, {{"form", "Main"}});
    PopupWatch watch([](QMenu& menu) { FindAction(menu, "Stop script")->trigger(); });
    // The click is delayed so that it happens inside Application().Run()'s loop. "Stop script"
    // must end that loop, and Run must return 0.
    QTimer::singleShot(50, [this] { Click(IconWidget(), Qt::LeftButton); });
    EXPECT_EQ(Application().Run(), 0);
    EXPECT_TRUE(form->Closed());
    EXPECT_FALSE(window->isVisible());
}

TEST_F(GuiTest, ErrorsInHandlersAreShownAndTheProgramGoesOn) {
    Run({}, {{"form", "Main"}});
    // The handler throws; only the exception's message text is recorded, and the window stays up.
    TestSession().objects.menuPanel->OnMouseEnter = [] { throw EConvertError("'x' is not a valid integer value"); };
    Enter(PanelWidget());
    EXPECT_EQ(RecordedMessages(), std::vector<std::string>{"'x' is not a valid integer value"});
    EXPECT_TRUE(window->isVisible());
}

TEST_F(GuiTest, LabelsAsDrawn) {
    Run({"OBJMAIN START", "property color.i=255;", "OBJMAIN END", "OBJHELLO START", "property title=Hello;",
         "property left=16;", "property top=8;", "property color.i=65535;", "property font.color.i=255;",
         "OBJHELLO END", "OBJACC START", "property title=&Notes;", "property top=40;", "OBJACC END",
         "OBJTWO START", "property title=a;", "property *title=b;", "property top=80;", "OBJTWO END"},
        {{"form", "Main"}, {"label", "Hello"}, {"label", "Acc"}, {"label", "Two"}});
    const auto* hello = dynamic_cast<TLabel*>(form->FindComponent("Hello"));
    const auto* acc = dynamic_cast<TLabel*>(form->FindComponent("Acc"));
    const auto* two = dynamic_cast<TLabel*>(form->FindComponent("Two"));
    // Labels are windowless: the form paints them in their areas.
    EXPECT_EQ(qt::WidgetFor(*hello), nullptr);
    // A label's area is exactly its left, top, width and height.
    EXPECT_EQ(qt::GraphicArea(*hello), QRect(16, 8, hello->Width(), hello->Height()));
    EXPECT_GT(hello->Width(), 10);

    // Yellow face, red text, on a red window.
    const QImage image = window->grab().toImage();
    // (16,8) is the label's top-left pixel, so it shows the face colour 65535, drawn yellow.
    EXPECT_EQ(image.pixelColor(16, 8), QColor(255, 255, 0));
    bool redText = false;
    // Any red pixel inside the label's area counts as text, since the face itself is yellow.
    for (int x = 16; x < 16 + hello->Width(); ++x)
        for (int y = 8; y < 8 + hello->Height(); ++y) redText = redText || image.pixelColor(x, y) == QColor(255, 0, 0);
    EXPECT_TRUE(redText);
    // (5,5) lies outside every label, so it shows the window's red.
    EXPECT_EQ(image.pixelColor(5, 5), QColor(255, 0, 0));

    // "&" is not shown: the caption takes the room of "notes"; a CR starts a second line.
    int w = 0, h = 0;
    // The caption is "&Notes" and the label is exactly as wide as the measured "notes". Label Two
    // has "a" plus "*title=b", so it is twice the line height.
    CurrentBackend()->MeasureText(acc->Font(), "notes", w, h);
    EXPECT_EQ(acc->Width(), w);
    EXPECT_EQ(two->Height(), 2 * h);
}

// A property change after the window is shown repaints the label's old and new areas only.
TEST_F(GuiTest, AChangedLabelRepaintsOnlyItsArea) {
    Run({"OBJMAIN START", "property color.i=255;", "OBJMAIN END", "OBJA START", "property title=a;", "property left=16;",
         "property top=8;", "property color.i=65535;", "OBJA END", "OBJB START", "property title=b;",
         "property left=200;", "property top=100;", "property color.i=65535;", "OBJB END"},
        {{"form", "Main"}, {"label", "A"}, {"label", "B"}});
    auto* a = dynamic_cast<TLabel*>(form->FindComponent("A"));
    auto* b = dynamic_cast<TLabel*>(form->FindComponent("B"));
    const QRect before = qt::GraphicArea(*a);
    // Collects the region of every Paint event the window receives and returns false, so painting
    // goes on as usual.
    struct PaintLog : QObject {
        QRegion painted;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(e)->region();
            return false;
        }
    } log;
    // The filter is installed after Run's settling, so the first full paint is not counted.
    window->installEventFilter(&log);
    a->SetCaption("a much longer caption");
    a->SetColor(65280);
    Settle();
    window->removeEventFilter(&log);
    const QRect after = qt::GraphicArea(*a);
    EXPECT_GT(after.width(), before.width());
    EXPECT_FALSE(log.painted.isEmpty());
    // Whatever was painted, minus the old and new label areas, must be empty: nothing outside them
    // was repainted.
    EXPECT_EQ(log.painted - QRegion(before) - QRegion(after), QRegion());
    EXPECT_FALSE(log.painted.intersects(qt::GraphicArea(*b)));
    // The new face is on the screen; hiding the label shows the form below it.
    EXPECT_EQ(PixelOf(window, after.topLeft()), QColor(0, 255, 0));
    a->SetVisible(false);
    Settle();
    // A hidden label has an empty area, and its old pixels show the form's red again.
    EXPECT_EQ(qt::GraphicArea(*a), QRect());
    EXPECT_EQ(PixelOf(window, after.topLeft()), QColor(255, 0, 0));
    EXPECT_EQ(PixelOf(window, qt::GraphicArea(*b).topLeft()), QColor(255, 255, 0));
}

// The form's hit test gives pointer events to the topmost shown label under the pointer.
TEST_F(GuiTest, PointerEventsReachTheLabelUnderThePointer) {
    // Back starts at x=10 and Front at x=20 on the same row. The captions overlap at (22,12), and
    // Front, created later, is on top.
    Run({"OBJBACK START", "property title=back label;", "property left=10;", "property top=10;", "OBJBACK END",
         "OBJFRONT START", "property title=front;", "property left=20;", "property top=10;", "OBJFRONT END"},
        {{"form", "Main"}, {"label", "Back"}, {"label", "Front"}});
    std::vector<std::string> events;
    for (const char* name : {"Back", "Front"}) {
        auto* label = dynamic_cast<TLabel*>(form->FindComponent(name));
        const std::string n = name;
        label->OnMouseEnter = [&events, n] { events.push_back("enter " + n); };
        label->OnMouseLeave = [&events, n] { events.push_back("leave " + n); };
        label->OnClick = [&events, n] { events.push_back("click " + n); };
    }
    // Moves go to the window itself because labels have no widgets; the form dispatches them.
    const auto move = [&](QPoint at) {
        QMouseEvent e(QEvent::MouseMove, QPointF(at), window->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(window, &e);
    };
    move({12, 12});   // the back label only
    move({22, 12});   // both: the front one is on top
    Click(window, Qt::LeftButton, {22, 12});
    move({300, 200});  // the form
    Click(window, Qt::LeftButton, {300, 200});
    // Moving from Back to Front yields a leave before the enter. The click at (300,200) hits no
    // label and adds nothing.
    EXPECT_EQ(events, (std::vector<std::string>{"enter Back", "leave Back", "enter Front", "click Front",
                                                "leave Front"}));
}

TEST_F(GuiTest, MemoShowsItsLinesBelowThePanel) {
    Run({"OBJINFOMEMO START", "clear;", "load __NATIVECODE__;", "property color.i=65535;", "OBJINFOMEMO END"},
        {{"form", "Main"}, {"sysmemo", "infomemo"}});
    const auto* model = dynamic_cast<TControl*>(form->FindComponent("infomemo"));
    ASSERT_NE(model, nullptr);
    auto* memo = qobject_cast<QPlainTextEdit*>(qt::WidgetFor(*model));
    ASSERT_NE(memo, nullptr);
    // The memo fills the whole 480x249 client area.
    EXPECT_EQ(memo->geometry(), QRect(0, 0, 480, 249));
    EXPECT_EQ(memo->toPlainText().split('\n').size(), static_cast<qsizetype>(TestSession().nativeCode.lines.size()));
    EXPECT_EQ(memo->toPlainText().split('\n').first(), "script t;");
    EXPECT_EQ(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    // The panel stays above the memo that fills the window.
    const QObjectList stack = window->children();
    // Later children are stacked above earlier ones, so the panel is drawn over the memo.
    EXPECT_GT(stack.indexOf(PanelWidget()), stack.indexOf(memo));
    // (470,239) is inside the panel; (200,200) is inside the memo, whose colour 65535 is drawn
    // yellow.
    EXPECT_NE(PixelOf(window, {470, 239}), QColor(255, 255, 0));
    EXPECT_EQ(PixelOf(window, {200, 200}), QColor(255, 255, 0));
}

TEST_F(GuiTest, FrameOpacityAndCentring) {
    Run({"OBJMAIN START", "property type=dialog;", "property alpha=128;", "property center=yes;",
         "property left=3;", "OBJMAIN END"},
        {{"form", "Main"}});
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::Dialog));
    // A dialog-type form gets a fixed size: its minimum equals its maximum.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    // alpha 128 maps to an opacity of 128/255, about 0.502.
    EXPECT_NEAR(window->windowOpacity(), 128 / 255.0, 0.01);
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    // Centred whatever "left" said; the model keeps the position the window system reports.
    // (the offscreen platform adds a small frame margin of its own after the move)
    EXPECT_NEAR(form->Left(), (desktop.width() - form->Width()) / 2, 4);
    EXPECT_NEAR(form->Top(), (desktop.height() - form->Height()) / 2, 4);
    EXPECT_EQ(window->frameGeometry().topLeft(), QPoint(form->Left(), form->Top()));
}

TEST_F(GuiTest, HintsAreToolTipsWithLineBreaks) {
    Run({"OBJMAIN START", "property showhint=yes;", "OBJMAIN END", "OBJL START", "property hint=a;",
         "property *hint=b;", "OBJL END", "OBJQUIET START", "property hint=x;", "property showhint=-1;",
         "OBJQUIET END"},
        {{"form", "Main"}, {"label", "L"}, {"label", "Quiet"}});
    const QString tip = qt::HintShown(*dynamic_cast<TControl*>(form->FindComponent("L")));
    // A "*hint" line is joined to the first with a rich-text break.
    EXPECT_TRUE(tip.contains("a<br>b")) << tip.toStdString();
    // Quiet gets no tooltip even though the form has showhint=yes.
    EXPECT_TRUE(qt::HintShown(*dynamic_cast<TControl*>(form->FindComponent("Quiet"))).isEmpty());
}

}  // namespace

namespace {

using namespace qvlc::platform;

// While a modal box is open, `onBox` runs on it and then the box is accepted.
void WithOpenBox(const std::function<void()>& open, const std::function<void(QDialog&)>& onBox) {
    // open() blocks inside the box's own event loop. The timer accepts the box from within that
    // loop, which makes open() return, and exactly one box must have been seen.
    int seen = 0;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!box) return;
        ++seen;
        onBox(*box);
        box->accept();
    });
    timer.start();
    open();
    EXPECT_EQ(seen, 1);
}

// Each case gives the input caption and text plus what the box should show. errorBox selects
// ShowErrorBox over ShowMessage.
struct BoxCase {
    const char* name;
    bool errorBox;
    std::string caption, text;
    QString shownCaption, shownText;
};

// Every box (messages, code views, About go through ShowMessage; the failure box through
// ShowErrorBox) shows its text literally, and never grows past the screen's available area.
TEST(MessageBoxes, ShowTextLiterallyAndFitTheScreen) {
    std::string tall;
    // 606 lines, each ending in CR. Every CR must show as a newline, and the box must still fit
    // the screen.
    for (int i = 0; i < 606; ++i) tall += "line " + std::to_string(i) + "\r";
    const std::vector<BoxCase> cases{
        {"tags", false, "QVLC", "<b>bold</b> and <i>it</i>", "QVLC", "<b>bold</b> and <i>it</i>"},
        {"entity", false, "", "a &amp; b<br>c", "", "a &amp; b<br>c"},
        {"failure", true, "Application Error", "Exception E in module cmpqvl12.\r<u>x</u>", "Application Error",
         "Exception E in module cmpqvl12.\n<u>x</u>"},
        {"tall", false, "QVLC", tall, "QVLC", QString::fromStdString(tall).replace('\r', '\n')},
        {"utf8", false, "caf\xC3", "\xD0\x9F\xD1\x80\xD0\xB8 \xFF", QString::fromUtf8("caf\xC3\x83"),
         QString::fromUtf8("\xD0\x9F\xD1\x80\xD0\xB8 \xC3\xBF")},
    };
    // availableGeometry leaves out areas the desktop reserves, so the box must fit inside that
    // area.
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    for (const BoxCase& c : cases) {
        WithOpenBox(
            [&] {
                if (c.errorBox) CurrentBackend()->ShowErrorBox(c.caption, c.text);
                else CurrentBackend()->ShowMessage(c.caption, c.text);
            },
            [&](QDialog& box) {
                // The text label is found by its object name "text". Plain text format is what
                // keeps tags and entities literal.
                auto* label = box.findChild<QLabel*>("text");
                ASSERT_NE(label, nullptr) << c.name;
                EXPECT_EQ(label->textFormat(), Qt::PlainText) << c.name;
                EXPECT_EQ(label->text(), c.shownText) << c.name;
                EXPECT_EQ(box.windowTitle(), c.shownCaption) << c.name;
                EXPECT_LE(box.frameGeometry().height(), available.height()) << c.name;
                EXPECT_LE(box.frameGeometry().width(), available.width()) << c.name;
            });
    }
}

// The icon panel is restored once the menu has closed, before the chosen entry's box opens.
TEST_F(GuiTest, PanelIsRestoredBeforeTheChosenEntrysBoxOpens) {
    Run({"OBJMAIN START", "property color.i=16711680;", "OBJMAIN END"}, {{"form", "Main"}});
    // The panel is highlighted first, so the test can see whether the highlight is gone by the
    // time the box opens.
    QCursor::setPos(window->mapToGlobal(QPoint(460, 229)));
    Enter(PanelWidget());
    Settle();
    ASSERT_EQ(TestSession().objects.menuPanel->Color(), clYellow);
    QColor faceWhenBoxOpened;
    TColor colorWhenBoxOpened = clYellow;
    // The recorder runs at the moment the box would open, capturing the panel's colour and its
    // face pixel then.
    const MessageRecording recording([&](const std::string&, const std::string&) {
        colorWhenBoxOpened = TestSession().objects.menuPanel->Color();
        faceWhenBoxOpened = PixelOf(window, {442, 230});
    });
    PopupWatch watch([](QMenu& menu) { FindAction(menu, "About Quorvel")->trigger(); });
    Click(IconWidget(), Qt::LeftButton);
    EXPECT_EQ(watch.Opened(), 1);
    EXPECT_EQ(colorWhenBoxOpened, 16711680);
    // The face is already back to the original blue, not yellow.
    EXPECT_EQ(faceWhenBoxOpened, QColor(0, 0, 255));
}

// Each case gives script bytes and the exact string they must show as.
struct TextCase {
    const char* name;
    std::string bytes;
    QString shown;
};

// Script bytes as shown text: valid UTF-8 sequences are characters, each other byte is Latin-1.
TEST(ShownText, ValidUtf8AndSingleBrokenBytes) {
    const std::vector<TextCase> cases{
        {"ascii", "plain", "plain"},
        {"utf8", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xE4\xBD\xA0\xE5\xA5\xBD",
         QString::fromUtf8("Привет 你好")},
        {"cut tail", "caf\xC3", QString::fromUtf8("caf\xC3\x83")},
        {"cut inside", "\xD0\x9F\xD1 \xD0\xB8", QString::fromUtf8("П\xC3\x91 и")},
        {"latin-1 text", "caf\xE9 na\xEFve", QString::fromUtf8("café naïve")},
        {"overlong", "\xC0\xAF", QString::fromUtf8("\xC3\x80\xC2\xAF")},
        {"surrogate", "\xED\xA0\x80", QString::fromUtf8("\xC3\xAD\xC2\xA0\xC2\x80")},
        {"four bytes", "\xF0\x9F\x98\x80!", QString::fromUtf8("\xF0\x9F\x98\x80!")},
        {"past U+10FFFF", "\xF4\x90\x80\x80", QString::fromUtf8("\xC3\xB4\xC2\x90\xC2\x80\xC2\x80")},
        {"replacement char", "\xEF\xBF\xBD", QString::fromUtf8("\xEF\xBF\xBD")},
    };
    // Every case is checked; a failure prints the case name.
    for (const TextCase& c : cases) EXPECT_EQ(qt::ToQString(c.bytes), c.shown) << c.name;
}

// Captions are measured as they are drawn, however long: a mixed text measured in pieces
// gives the width of the whole text as shown.
TEST(ShownText, MeasuringReadsTheTextAsItIsShown) {
    // The test expects a size-8 font to measure like an 11-pixel QFont of the same family.
    const TFont font{"DejaVu Sans", 8, clBlack};
    QFont qfont("DejaVu Sans");
    qfont.setPixelSize(11);
    const QFontMetrics metrics(qfont);
    // The long text is 65530 + 14 + 100 = 65644 bytes. It passes 65536, with the mixed bytes
    // sitting across that point.
    std::string longMixed(65530, 'a');
    longMixed += "\xD0\x9F\xD1\x80\xD0\xB8\x80\x80\x80\x80\x80\x80\x80\xC3";
    longMixed += std::string(100, 'b');
    for (const std::string& text : {std::string("\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xC3"),
                                    std::string("caf\xC3"), longMixed}) {
        int w = 0, h = 0;
        CurrentBackend()->MeasureText(font, text, w, h);
        // Width may differ by 2 pixels at most; a failure prints the byte count.
        EXPECT_NEAR(w, metrics.horizontalAdvance(qt::ToQString(text)), 2) << text.size();
        EXPECT_EQ(h, metrics.height());
    }
}

// Memo lines and hints are read the same way.
TEST_F(GuiTest, MemoLinesAndHintsReadValidUtf8AndBrokenBytes) {
    // The hint holds a valid sequence followed by a lone byte, so both reading rules are applied
    // to it.
    Run({"OBJMAIN START", "property showhint=yes;", "OBJMAIN END", "OBJL START", "property hint=caf\xC3\xA9 \xC3;",
         "OBJL END"},
        {{"form", "Main"}, {"label", "L"}});
    // This memo is added to a form that is already shown, so its lines must appear without another
    // Show.
    auto* memo = new TMemo(form);
    memo->SetParent(form);
    memo->AddLines({"\xD0\x9F\xD1\x80\xD0\xB8", "caf\xC3"});
    Settle();
    auto* edit = qobject_cast<QPlainTextEdit*>(qt::WidgetFor(*memo));
    ASSERT_NE(edit, nullptr);
    // The memo joins its lines with a newline, and each line is read with the same rules as in
    // ShownText.
    EXPECT_EQ(edit->toPlainText(), QString::fromUtf8("При\ncaf\xC3\x83"));
    const QString tip = qt::HintShown(*dynamic_cast<TControl*>(form->FindComponent("L")));
    EXPECT_TRUE(tip.contains(QString::fromUtf8("café \xC3\x83"))) << tip.toStdString();
}

}  // namespace
