// The check and radio group boxes: the caption control, the contents following the
// state, the radio group of one parent, loading, painting and the idle chain.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "framework/controls/FHCheckGroupBox.h"
#include "framework/controls/FHRadioGroupBox.h"
#include "platform/ExtCtrls.h"
#include "platform/Forms.h"
#include "platform/StdCtrls.h"

using fh::TFHCheckGroupBox;
using fh::TFHRadioGroupBox;

namespace {

struct ClickLog {
    std::vector<rtl::TObject*> Senders;
    void Click(rtl::TObject* sender) { Senders.push_back(sender); }
};

// What differs between the two boxes: the caption control, the user's click on it
// and the box's click event.
struct CheckBoxKind {
    using Box = TFHCheckGroupBox;
    static vcl::TButtonControl* Caption(Box* b) { return b->CheckBox(); }
    static bool CaptionChecked(Box* b) { return b->CheckBox()->Checked(); }
    static void UserClick(Box* b) { b->CheckBox()->Toggle(); }
    static rtl::TNotifyEvent& Event(Box* b) { return b->OnCheckBoxClick; }
    static constexpr int LeadLength = 5;  // "yy   "
};
struct RadioBoxKind {
    using Box = TFHRadioGroupBox;
    static vcl::TButtonControl* Caption(Box* b) { return b->RadioButton(); }
    static bool CaptionChecked(Box* b) { return b->RadioButton()->Checked(); }
    static void UserClick(Box* b) { b->RadioButton()->SetChecked(true); }
    static rtl::TNotifyEvent& Event(Box* b) { return b->OnRadioButtonClick; }
    static constexpr int LeadLength = 3;  // "yy "
};

class FormTest : public testing::Test {
protected:
    template <class T>
    T* Add(vcl::TWinControl* parent) {
        auto* c = new T(form);
        c->SetParent(parent);
        return c;
    }

    vcl::TApplication app;
    vcl::TForm* form = new vcl::TForm(&app);
};

template <class Kind>
class BothBoxes : public FormTest {};
using Kinds = testing::Types<CheckBoxKind, RadioBoxKind>;
TYPED_TEST_SUITE(BothBoxes, Kinds);

// A box with an edit, a panel holding a label, and an inner unchecked check box with a
// button: the walk reaches every level, whatever the inner box's own state.
TYPED_TEST(BothBoxes, StateEnablesAndDisablesTheContentsAtEveryLevel) {
    using K = TypeParam;
    auto* box = this->template Add<typename K::Box>(this->form);
    auto* edit = this->template Add<vcl::TEdit>(box);
    auto* panel = this->template Add<vcl::TPanel>(box);
    auto* label = this->template Add<vcl::TLabel>(panel);
    auto* inner = this->template Add<TFHCheckGroupBox>(box);
    auto* button = this->template Add<vcl::TButton>(inner);
    inner->SetChecked(false);
    ASSERT_FALSE(button->Enabled());

    box->SetChecked(false);
    for (vcl::TControl* c : std::vector<vcl::TControl*>{edit, panel, label, inner, button, inner->CheckBox()})
        EXPECT_FALSE(c->Enabled()) << c->ClassName();
    EXPECT_TRUE(K::Caption(box)->Enabled());

    box->SetChecked(true);
    for (vcl::TControl* c : std::vector<vcl::TControl*>{edit, panel, label, inner, button, inner->CheckBox()})
        EXPECT_TRUE(c->Enabled()) << c->ClassName();
    EXPECT_FALSE(inner->Checked());
}

// Nothing paints in a headless host: the caption shows the state all the same, and
// only the user's click on it reports the box's event.
TYPED_TEST(BothBoxes, CaptionFollowsTheStateUnpaintedAndOnlyTheUserClickReports) {
    using K = TypeParam;
    auto* box = this->template Add<typename K::Box>(this->form);
    auto* edit = this->template Add<vcl::TEdit>(box);
    ClickLog log;
    K::Event(box) = rtl::TNotifyEvent::Bind<&ClickLog::Click>(&log);
    EXPECT_TRUE(K::CaptionChecked(box));

    box->SetChecked(false);
    EXPECT_FALSE(K::CaptionChecked(box));
    EXPECT_TRUE(log.Senders.empty());

    K::UserClick(box);
    EXPECT_TRUE(box->Checked());
    EXPECT_TRUE(K::CaptionChecked(box));
    EXPECT_TRUE(edit->Enabled());
    EXPECT_EQ(log.Senders, std::vector<rtl::TObject*>{K::Caption(box)});
}

TYPED_TEST(BothBoxes, ControlPlacedIntoAnUncheckedBoxIsDisabledAtOnce) {
    using K = TypeParam;
    auto* box = this->template Add<typename K::Box>(this->form);
    box->SetChecked(false);
    auto* edit = this->template Add<vcl::TEdit>(box);
    EXPECT_FALSE(edit->Enabled());
    box->SetCaption("Changed");
    EXPECT_TRUE(K::Caption(box)->Enabled());
}

// As the form reader does it: the state is read before the contents, and a nested
// control goes into its own container, which does not disable it.
TYPED_TEST(BothBoxes, StoredUncheckedStateReachesTheContentsOnLoading) {
    using K = TypeParam;
    auto* box = new typename K::Box(this->form);
    box->BeginLoading();
    box->SetParent(this->form);
    box->SetChecked(false);
    auto* panel = this->template Add<vcl::TPanel>(box);
    auto* edit = this->template Add<vcl::TEdit>(panel);
    ASSERT_TRUE(edit->Enabled());
    this->form->EndLoading();
    EXPECT_FALSE(box->Checked());
    EXPECT_FALSE(panel->Enabled());
    EXPECT_FALSE(edit->Enabled());
    EXPECT_TRUE(K::Caption(box)->Enabled());
    EXPECT_FALSE(K::CaptionChecked(box));
}

TYPED_TEST(BothBoxes, PaintDrawsTheFrameAndPlacesTheCaptionControl) {
    using K = TypeParam;
    struct Case {
        bool frameVisible;
        bool ctl3D;
        int fontSize;
        std::vector<vcl::TCanvasOperation> frames;
    };
    using Op = vcl::TCanvasOperation;
    // The 8-point cell is 6 x 13: the frame starts at 13 div 2 - 1.
    const std::vector<Case> cases = {
        {true,
         true,
         8,
         {Op{Op::coFrameRect, vcl::Rect(1, 6, 200, 100), vcl::clBtnHighlight, ""},
          Op{Op::coFrameRect, vcl::Rect(0, 5, 199, 99), vcl::clBtnShadow, ""}}},
        {true, false, 8, {Op{Op::coFrameRect, vcl::Rect(0, 5, 200, 100), vcl::clWindowFrame, ""}}},
        {false, true, 8, {}},
        {false, false, 16, {}},
    };
    for (const Case& c : cases) {
        auto* box = this->template Add<typename K::Box>(this->form);
        box->SetBounds(10, 10, 200, 100);
        box->Font().SetSize(c.fontSize);
        box->SetCtl3D(c.ctl3D);
        box->Canvas().ClearOperations();
        box->SetFrameVisible(c.frameVisible);  // repaints
        std::vector<Op> ops = box->Canvas().Operations();
        ops.erase(std::remove_if(ops.begin(), ops.end(), [](const Op& o) { return o.Kind != Op::coFrameRect; }),
                  ops.end());
        ASSERT_EQ(ops.size(), c.frames.size()) << c.frameVisible << c.ctl3D;
        for (size_t i = 0; i < ops.size(); ++i) {
            EXPECT_EQ(ops[i].Rect, c.frames[i].Rect) << i;
            EXPECT_EQ(ops[i].Color, c.frames[i].Color) << i;
        }

        box->SetCaption("Options");
        vcl::TControl* caption = K::Caption(box);
        vcl::TFont font;
        font.SetSize(c.fontSize);
        EXPECT_EQ(caption->Text(), "Options");
        EXPECT_EQ(caption->Font().Size(), c.fontSize);
        EXPECT_EQ(caption->BoundsRect(),
                  vcl::Rect(8, 0, 8 + font.CharWidth() * (K::LeadLength + 7), font.CharHeight()));
        delete box;
    }
}

TYPED_TEST(BothBoxes, EmptyCaptionLeavesTheCaptionControlAsItWas) {
    using K = TypeParam;
    auto* box = this->template Add<typename K::Box>(this->form);
    box->SetBounds(0, 0, 200, 100);
    vcl::TControl* caption = K::Caption(box);
    caption->SetText("kept");
    caption->SetBounds(3, 4, 5, 6);
    box->Repaint();
    EXPECT_EQ(caption->Text(), "kept");
    EXPECT_EQ(caption->BoundsRect(), vcl::Rect(3, 4, 8, 10));
    EXPECT_TRUE(K::CaptionChecked(box));
}

// ---- the radio group ----------------------------------------------------------------

class RadioGroupTest : public FormTest {
protected:
    void SetUp() override {
        for (auto*& b : boxes) {
            b = Add<TFHRadioGroupBox>(form);
            contents.push_back(Add<vcl::TEdit>(b));
        }
        radio = Add<vcl::TRadioButton>(form);
    }
    std::array<TFHRadioGroupBox*, 3> boxes{};
    std::vector<vcl::TEdit*> contents;
    vcl::TRadioButton* radio = nullptr;
};

TEST_F(RadioGroupTest, CheckingOneBoxUnchecksTheOtherBoxesAndThePlainRadioButton) {
    for (auto* b : boxes) b->SetChecked(false);
    radio->SetChecked(true);
    ClickLog log;
    boxes[1]->OnRadioButtonClick = rtl::TNotifyEvent::Bind<&ClickLog::Click>(&log);

    boxes[1]->RadioButton()->SetChecked(true);  // the user's click
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(boxes[i]->Checked(), i == 1) << i;
        EXPECT_EQ(boxes[i]->RadioButton()->Checked(), i == 1) << i;
        EXPECT_EQ(contents[i]->Enabled(), i == 1) << i;
    }
    EXPECT_FALSE(radio->Checked());
    EXPECT_EQ(log.Senders.size(), 1u);

    // Unchecking the caption through its property is ignored.
    boxes[1]->RadioButton()->SetChecked(false);
    EXPECT_TRUE(boxes[1]->RadioButton()->Checked());
    EXPECT_TRUE(boxes[1]->Checked());
}

// Each box's Loaded applies its stored state to its contents only: no box may pass
// through checked and so clear what its siblings were read with.
TEST_F(RadioGroupTest, LoadingKeepsTheStoredStatesOfTheSiblings) {
    struct Case {
        std::array<bool, 3> boxes;
        bool radio;
    };
    for (Case c : {Case{{false, true, false}, false}, Case{{false, false, false}, true},
                   Case{{true, false, false}, false}, Case{{false, false, true}, false}}) {
        for (int i = 0; i < 3; ++i) {
            boxes[i]->BeginLoading();
            boxes[i]->SetChecked(c.boxes[i]);
        }
        radio->SetChecked(c.radio);
        form->EndLoading();
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(boxes[i]->Checked(), c.boxes[i]) << i;
            EXPECT_EQ(contents[i]->Enabled(), c.boxes[i]) << i;
        }
        EXPECT_EQ(radio->Checked(), c.radio);
        for (auto* b : boxes) b->SetChecked(true);  // next case starts from the constructed state
    }
}

TEST_F(RadioGroupTest, FocusOnACheckedSiblingUnchecksTheBoxAtTheNextIdleStep) {
    auto* other = Add<vcl::TPanel>(form);
    auto* elsewhere = Add<vcl::TRadioButton>(other);
    elsewhere->SetChecked(true);
    struct Case {
        const char* focus;
        bool radioChecked;
        bool boxStaysChecked;
    };
    // The boxes come out of their constructors all checked: the first case has two
    // checked boxes in one parent.
    for (Case c : {Case{"checked sibling box", false, false}, Case{"checked radio", true, false},
                   Case{"unchecked radio", false, true}, Case{"radio of another parent", true, true},
                   Case{"nothing", true, true}}) {
        boxes[0]->SetChecked(true);
        radio->SetChecked(c.radioChecked);
        const std::string f = c.focus;
        vcl::TWinControl* focus = f == "nothing"                   ? nullptr
                                  : f == "radio of another parent" ? static_cast<vcl::TWinControl*>(elsewhere)
                                  : f == "checked sibling box"     ? static_cast<vcl::TWinControl*>(boxes[2])
                                                                   : radio;
        if (focus == boxes[2]) {
            ASSERT_TRUE(boxes[2]->Checked());
        }
        vcl::Screen->SetActiveControl(focus);
        app.Idle();
        EXPECT_EQ(boxes[0]->Checked(), c.boxStaysChecked) << c.focus;
        vcl::Screen->SetActiveControl(nullptr);
    }
}

// ---- the idle chain -----------------------------------------------------------------

struct IdleCounter {
    int Calls = 0;
    void Idle(rtl::TObject*, bool&) { ++Calls; }
};

// Boxes go in every order; after each one the idle step must still reach the handler
// installed before the first box and every box still there, and never a box that went
// (the sanitizer build reports a call into a freed box).
TEST(RadioIdleChain, DestroyingBoxesInAnyOrderKeepsTheChainWhole) {
    std::array<int, 3> order{0, 1, 2};
    do {
        vcl::TApplication app;
        auto* form = new vcl::TForm(&app);
        IdleCounter previous;
        app.OnIdle = vcl::TIdleEvent::Bind<&IdleCounter::Idle>(&previous);
        const vcl::TIdleEvent installed = app.OnIdle;

        std::array<TFHRadioGroupBox*, 3> boxes{};
        for (auto*& b : boxes) {
            b = new TFHRadioGroupBox(form);
            b->SetParent(form);
        }
        auto* radio = new vcl::TRadioButton(form);
        radio->SetParent(form);

        std::string trace = std::to_string(order[0]) + std::to_string(order[1]) + std::to_string(order[2]);
        for (int step = 0; step < 3; ++step) {
            delete boxes[order[step]];
            boxes[order[step]] = nullptr;
            int before = previous.Calls;
            app.Idle();
            EXPECT_EQ(previous.Calls, before + 1) << trace << " step " << step;
            // Every box left still watches the focus.
            for (auto* b : boxes) {
                if (!b) continue;
                b->SetChecked(true);
                radio->SetChecked(true);
                vcl::Screen->SetActiveControl(radio);
                app.Idle();
                vcl::Screen->SetActiveControl(nullptr);
                EXPECT_FALSE(b->Checked()) << trace << " step " << step;
            }
        }
        EXPECT_TRUE(app.OnIdle == installed) << trace;
    } while (std::next_permutation(order.begin(), order.end()));
}

}  // namespace
