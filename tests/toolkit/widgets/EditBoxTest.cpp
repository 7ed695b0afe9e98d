// The edit box: typing through the ordinary key path, filters and limits,
// read-only boxes, caret placement from the stylus and horizontal scrolling,
// the blinking caret.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/toolkit/widgets/ControlsFixture.h"
#include "toolkit/graphics/Font.h"
#include "toolkit/widgets/EditBox.h"
#include "toolkit/windows/Event.h"
#include "toolkit/windows/Service.h"

namespace quillet::test {
namespace {

// Counts the calls of a service.
class Counter : public Service {
 public:
  Counter() : Service("Counter") {}
  void Invoke() override { ++calls; }
  int calls = 0;
};

// Box at (10, 10), 100 x 20 on the screen; Border 3 left and right.
const char kForms[] =
    "Main: Form (alClient) {\n"
    "  .Style (System);\n"
    "  Field: EditBox (10, 10, 100, 20);\n"
    "  Digits: EditBox (10, 40, 100, 20) { .Filter (\"0123456789\"); .MaxLength (3); }\n"
    "  Fixed: EditBox (10, 70, 100, 20) { .ReadOnly; .Text (\"abc\"); }\n"
    "}\n";

class EditBoxTest : public ControlsTest {
 protected:
  void SetUp() override {
    LoadSkin(kForms);
    if (IsSkipped()) return;
    OpenForm("Main");
    field_ = Find<EditBox>("Main.Field");
    digits_ = Find<EditBox>("Main.Digits");
    fixed_ = Find<EditBox>("Main.Fixed");
    ASSERT_TRUE(field_ && digits_ && fixed_);
    for (EditBox* box : {field_, digits_, fixed_}) {
      box->Connect("Change", &changes_);
      box->ConnectDefault(&enters_);
    }
  }
  void Type(const std::string& text) {
    for (char c : text) Char(static_cast<uint8_t>(c));
  }
  EditBox* field_ = nullptr;
  EditBox* digits_ = nullptr;
  EditBox* fixed_ = nullptr;
  Counter changes_;
  Counter enters_;
};

TEST_F(EditBoxTest, TypedCharactersGoToTheFocusedBoxThroughTheForm) {
  Tap(50, 20);
  Type("hi");
  EXPECT_STREQ(field_->Text(), "hi");
  EXPECT_EQ(field_->Caret(), 2);
  EXPECT_EQ(changes_.calls, 2);
  // Left, Delete removes the character at the caret; Backspace the one before.
  KeyDown(kKeyLeft);
  KeyDown(EditBox::kDelete);
  EXPECT_STREQ(field_->Text(), "h");
  Char(EditBox::kBackspace);
  EXPECT_STREQ(field_->Text(), "");
  EXPECT_EQ(changes_.calls, 4);
  // Refused edits at the ends change nothing and are not handled.
  EXPECT_FALSE(field_->KeyChar(EditBox::kBackspace));
  EXPECT_FALSE(field_->KeyDown(EditBox::kDelete));
  EXPECT_FALSE(field_->KeyDown(kKeyLeft));
  EXPECT_EQ(changes_.calls, 4);
  // Enter fires the default event when it goes up, not as a character.
  EXPECT_FALSE(field_->KeyChar(EditBox::kEnter));
  KeyUp(EditBox::kEnter);
  EXPECT_EQ(enters_.calls, 1);
}

TEST_F(EditBoxTest, FilterAndMaximumLengthRefuseCharactersSilently) {
  struct Case {
    char c;
    bool accepted;
  } cases[] = {{'1', true}, {'x', false}, {'2', true}, {' ', false}, {'3', true}, {'4', false}};
  for (const Case& k : cases)
    EXPECT_EQ(digits_->KeyChar(static_cast<uint8_t>(k.c)), k.accepted) << k.c;
  EXPECT_STREQ(digits_->Text(), "123");
  EXPECT_EQ(changes_.calls, 3);
}

TEST_F(EditBoxTest, ReadOnlyBoxRefusesEditsButMovesItsCaret) {
  EXPECT_STREQ(fixed_->Text(), "abc");
  EXPECT_FALSE(fixed_->KeyChar('x'));
  EXPECT_FALSE(fixed_->KeyChar(EditBox::kBackspace));
  fixed_->SetCaret(1);
  EXPECT_FALSE(fixed_->KeyDown(EditBox::kDelete));
  fixed_->KeyUp(EditBox::kEnter);
  EXPECT_STREQ(fixed_->Text(), "abc");
  EXPECT_EQ(changes_.calls, 0);
  EXPECT_EQ(enters_.calls, 0);
  EXPECT_TRUE(fixed_->KeyDown(kKeyRight));
  EXPECT_EQ(fixed_->Caret(), 2);
  Tap(10 + 3, 80);  // at the left edge of the text: before 'a'
  EXPECT_EQ(fixed_->Caret(), 0);
}

TEST_F(EditBoxTest, SetTextAndClearFireChangeOnlyForRealChanges) {
  field_->SetText("page");
  EXPECT_EQ(field_->Caret(), 4);
  field_->SetText("page");
  EXPECT_EQ(changes_.calls, 1);
  field_->Clear();
  field_->Clear();
  EXPECT_EQ(changes_.calls, 2);
  EXPECT_EQ(field_->Caret(), 0);
}

TEST_F(EditBoxTest, LongTextScrollsSoThatTheCaretStaysVisible) {
  Font* font = SkinFont();
  ASSERT_NE(font, nullptr);
  const std::string text(40, 'm');
  field_->SetText(text.c_str());
  // The text from the first visible character to the caret fits in the
  // 94-pixel text area, and one more character would not.
  const int first = field_->FirstVisible();
  ASSERT_GT(first, 0);
  const int m = font->CharWidth('m'), tracking = font->Tracking();
  const int shown = static_cast<int>(text.size()) - first;
  EXPECT_LT(shown * m + (shown - 1) * tracking, 94);
  EXPECT_GE((shown + 1) * m + shown * tracking, 94);
  // Home by arrows: the first visible character follows the caret back.
  for (int i = 0; i < 40; ++i) field_->KeyDown(kKeyLeft);
  EXPECT_EQ(field_->Caret(), 0);
  EXPECT_EQ(field_->FirstVisible(), 0);
}

TEST_F(EditBoxTest, StylusPlacesTheCaretBetweenCharactersAndStepsAtTheEdges) {
  Font* font = SkinFont();
  ASSERT_NE(font, nullptr);
  field_->SetText("abcd");
  const int a = font->CharWidth('a'), b = font->CharWidth('b'), t = font->Tracking();
  const int left = 10 + 3;  // screen x of the text area
  struct Case {
    int x;
    int caret;
  } cases[] = {
      {left + (t + a / 2) - 1, 0},        // left half of 'a'
      {left + (t + a / 2), 1},            // right half of 'a'
      {left + (t + a) + (t + b / 2), 2},  // right half of 'b'
      {left + 90, 4},                     // beyond the text
  };
  for (const Case& c : cases) {
    Tap(c.x, 20);
    EXPECT_EQ(field_->Caret(), c.caret) << "x " << c.x;
  }
  // Left of the text area: one character back; right of it: one forward.
  field_->SetCaret(2);
  Tap(10 + 1, 20);
  EXPECT_EQ(field_->Caret(), 1);
  Tap(10 + 99, 20);
  EXPECT_EQ(field_->Caret(), 2);
  // Dragging moves the caret.
  Down(left, 20);
  Move(left + 90, 20);
  EXPECT_EQ(field_->Caret(), 4);
  Up(left + 90, 20);
}

TEST_F(EditBoxTest, TapLeftOfTheTextScrollsBackOneCharacter) {
  const std::string text(40, 'w');
  field_->SetText(text.c_str());
  Tap(50, 20);
  const int first = field_->FirstVisible();
  ASSERT_GT(first, 1);
  field_->SetCaret(first);
  Tap(10 + 1, 20);
  EXPECT_EQ(field_->Caret(), first - 1);
  EXPECT_EQ(field_->FirstVisible(), first - 1);
}

TEST_F(EditBoxTest, CaretBlinksOnlyWhileTheBoxHasTheFocus) {
  Down(50, 20);
  Up(50, 20);
  ASSERT_TRUE(field_->CaretShown());
  std::vector<bool> states;
  for (int i = 0; i < 4; ++i) {
    Run(200);
    states.push_back(field_->CaretShown());
  }
  EXPECT_EQ(states, (std::vector<bool>{false, true, false, true}));
  // Typing restarts the period with the caret on.
  Run(100);
  Type("x");
  EXPECT_TRUE(field_->CaretShown());
  Run(190);
  EXPECT_TRUE(field_->CaretShown());
  // Another box takes the focus: the caret goes off at once and stays off.
  Tap(50, 50);
  EXPECT_FALSE(field_->CaretShown());
  Run(1000);
  EXPECT_FALSE(field_->CaretShown());
}

}  // namespace
}  // namespace quillet::test
