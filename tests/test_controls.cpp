// The toolkit model: label sizing, the memo's lines and its capacity.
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

}  // namespace
