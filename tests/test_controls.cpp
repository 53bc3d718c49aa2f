// The toolkit model: label sizing, the memo's lines and its capacity, the form's frame.
#include <gtest/gtest.h>

#include <memory>

#include "platform/Controls.h"
#include "platform/Errors.h"

using namespace qvlc::platform;

namespace {

struct Window {
    std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
    TLabel* Label(const std::string& caption) {
        auto* label = new TLabel(form.get());
        label->SetParent(form.get());
        label->SetCaption(caption);
        return label;
    }
    TMemo* Memo() {
        auto* memo = new TMemo(form.get());
        memo->SetParent(form.get());
        return memo;
    }
};

TEST(LabelSize, AcceleratorMarksAreReadOnceAsTheLabelDrawsThem) {
    Window w;
    // "a&&&&b" shows "a&&b", "a&&b" shows "a&b", "ab" shows itself.
    const int four = w.Label("a&&&&b")->Width();
    const int two = w.Label("a&&b")->Width();
    const int none = w.Label("ab")->Width();
    EXPECT_GT(four, two);
    EXPECT_GT(two, none);
    EXPECT_EQ(w.Label("&ab")->Width(), none);  // the mark itself takes no room
}

TEST(LabelSize, FollowsTheCaptionAndKeepsOneLineWhenEmpty) {
    Window w;
    TLabel* label = w.Label("x");
    const int oneLine = label->Height();
    const int narrow = label->Width();
    label->SetCaption("a much longer caption");
    EXPECT_GT(label->Width(), narrow);
    label->SetCaption("two\rlines");
    EXPECT_GT(label->Height(), oneLine);
    label->SetCaption("");
    EXPECT_EQ(label->Height(), oneLine);
    EXPECT_GT(label->Width(), 0);
}

TEST(LabelSize, AppendsExtendTheCaptionAndTheSize) {
    Window w;
    TLabel* label = w.Label("ab");
    const int before = label->Width();
    for (int i = 0; i < 1000; ++i) label->AppendText("x");
    EXPECT_EQ(label->Caption().size(), 1002u);
    EXPECT_GT(label->Width(), before);
}

TEST(LabelSize, WithoutAutoSizeTheSizeStays) {
    Window w;
    TLabel* label = w.Label("x");
    label->SetAutoSize(false);
    label->SetBounds(1, 2, 30, 40);
    label->SetCaption("a caption much wider than thirty pixels");
    EXPECT_EQ(label->Width(), 30);
    EXPECT_EQ(label->Height(), 40);
}

TEST(Memo, TextAndLinesAgree) {
    Window w;
    TMemo* memo = w.Memo();
    memo->SetText("one\r\ntwo");
    EXPECT_EQ(memo->Lines(), (std::vector<std::string>{"one", "two"}));
    memo->AddLines({"three", "four"});
    EXPECT_EQ(memo->Lines(), (std::vector<std::string>{"one", "two", "three", "four"}));
    EXPECT_EQ(memo->Text(), "one\r\ntwo\r\nthree\r\nfour\r\n");
    memo->Clear();
    EXPECT_TRUE(memo->Lines().empty());
    EXPECT_EQ(memo->Text(), "");
}

TEST(Memo, StopsTakingLinesWhenFull) {
    Window w;
    TMemo* memo = w.Memo();
    memo->Clear();
    const std::string mebibyte(size_t{1} << 20, 'm');
    size_t taken = 0;
    for (int i = 0; i < 20; ++i) taken += memo->AddLine(mebibyte);
    // Each line counts its CR LF: fifteen whole lines fit into sixteen MiB, the sixteenth does not.
    EXPECT_EQ(taken, 15u);
    EXPECT_EQ(memo->Lines().size(), 15u);
    EXPECT_EQ(memo->AddLine("small"), 1u);  // a short line still has room
    EXPECT_LE(memo->Text().size(), TMemo::kCapacity);
}

TEST(Memo, ChangingLinesNeedsAWindow) {
    TMemo memo(nullptr);
    memo.SetName("infomemo");
    try {
        memo.AddLine("x");
        FAIL() << "no error";
    } catch (const EInvalidOperation& e) {
        EXPECT_EQ(e.Message(), "Control 'infomemo' has no parent window");
    }
}

// The frame a window system measured (Windows, where the script's size is the outer size): the
// size set last stays, the outer size for a width or height, the client size for a client size;
// aligned children and OnResize follow the new client area; a new border style forgets the frame.
TEST(FormFrame, TheSizeSetLastStaysWhenTheFrameIsMeasured) {
    struct Row {
        const char* what;
        bool clientSet;
        int width, height, clientWidth, clientHeight;
    } rows[] = {
        // 360 x 200 outer; the classic sizeable frame is 16 x 39, the measured one 8 x 27.
        {"outer size set", false, 360, 200, 352, 173},
        {"client size set", true, 352, 227, 344, 200},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Window w;
        if (row.clientSet) {
            w.form->SetClientWidth(344);
            w.form->SetClientHeight(200);
        } else {
            w.form->SetWidth(360);
            w.form->SetHeight(200);
        }
        TMemo* memo = w.Memo();
        memo->SetAlign(TAlign::alClient);
        int resized = 0;
        w.form->OnResize = [&resized] { ++resized; };
        w.form->FrameMeasured(8, 27);
        EXPECT_EQ(w.form->Width(), row.width);
        EXPECT_EQ(w.form->Height(), row.height);
        EXPECT_EQ(w.form->ClientWidth(), row.clientWidth);
        EXPECT_EQ(w.form->ClientHeight(), row.clientHeight);
        EXPECT_EQ(memo->Width(), row.clientWidth);
        EXPECT_EQ(memo->Height(), row.clientHeight);
        EXPECT_EQ(resized, 1);
        // The same frame again changes nothing.
        w.form->FrameMeasured(8, 27);
        EXPECT_EQ(resized, 1);
        // Another border style has the classic frame of its own until it is measured.
        w.form->SetBorderStyle(TFormBorderStyle::bsDialog);
        EXPECT_EQ(w.form->ClientWidth(), row.width - 6);
        EXPECT_EQ(w.form->ClientHeight(), row.height - 29);
    }
}

// A width equal to the one the form has is still the script's outer size.
TEST(FormFrame, AWidthSetAsTheDefaultIsTheOuterSize) {
    Window w;
    w.form->SetWidth(w.form->Width());
    w.form->SetHeight(w.form->Height());
    const int width = w.form->Width(), height = w.form->Height();
    w.form->FrameMeasured(8, 27);
    EXPECT_EQ(w.form->Width(), width);
    EXPECT_EQ(w.form->Height(), height);
}

// An auto-sized window fits its controls inside the measured frame.
TEST(FormFrame, AutoSizeFitsTheControlsInsideTheMeasuredFrame) {
    Window w;
    TLabel* label = w.Label("x");
    label->SetAutoSize(false);
    label->SetBounds(10, 10, 100, 50);
    w.form->SetAutoSize(true);
    w.form->FrameMeasured(8, 27);
    EXPECT_EQ(w.form->ClientWidth(), 110);
    EXPECT_EQ(w.form->ClientHeight(), 60);
    EXPECT_EQ(w.form->Width(), 118);
    EXPECT_EQ(w.form->Height(), 87);
}

}  // namespace
