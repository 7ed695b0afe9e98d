// The on-screen keyboard: key buttons typing into the focused edit box
// through the desktop's input path, key repeat, the one-shot shift, caps
// XOR shift, hardware keys mirrored on the keys, and the draggable tool form.
#include <gtest/gtest.h>

#include <string>

#include "tests/toolkit/widgets/ControlsFixture.h"
#include "toolkit/widgets/EditBox.h"
#include "toolkit/widgets/KeyButton.h"
#include "toolkit/widgets/Keyboard.h"
#include "toolkit/widgets/KeyboardForm.h"

namespace quillet::test {
namespace {

// Keys 20 pixels wide in rows of 18; the keyboard at (0, 100) of the screen.
// Row 1: a b . Back; row 2: Caps LShift RShift.
const char kForms[] =
    "Keys: Layout (160, 38) {\n"
    "  Row1: Frame (0, 18, alTop) {\n"
    "    A: KeyButton (20, \"a\", \"A\", 0x41);\n"
    "    B: KeyButton (20, \"b\", \"B\", 0x42);\n"
    "    Dot: KeyButton (20, \".\", \"\", 0xBE);\n"
    "    Back: KeyButton (40, \"Back\", \"\", 0x08);\n"
    "  }\n"
    "  Row2: Frame (0, 18, alTop) {\n"
    "    Caps: KeyButton (40, \"Caps\", \"\", 0x14, true);\n"
    "    LShift: KeyButton (40, \"Shift\", \"\", 0x10, true);\n"
    "    RShift: KeyButton (40, \"Shift\", \"\", 0x10, true);\n"
    "  }\n"
    "}\n"
    "Main: Form (alClient) {\n"
    "  .Style (System);\n"
    "  Field: EditBox (10, 10, 200, 20);\n"
    "  Kbd: Keyboard (0, 100, Keys);\n"
    "}\n"
    "Pad: KeyboardForm (0, 250, 160, 50) { .Style (System); Keyboard: Keyboard (0, 0, Keys); }\n";

// Screen centres of the keys of the keyboard in the main form.
constexpr int kRow1 = 100 + 1 + 9, kRow2 = 100 + 1 + 18 + 9;
constexpr int kA = 1 + 10, kB = 1 + 30, kDot = 1 + 50;
constexpr int kCaps = 1 + 20, kLShift = 1 + 60, kRShift = 1 + 100;

class KeyboardTest : public ControlsTest {
 protected:
  void SetUp() override {
    LoadSkin(kForms);
    if (IsSkipped()) return;
    OpenForm("Main");
    field_ = Find<EditBox>("Main.Field");
    keyboard_ = Find<Keyboard>("Main.Kbd");
    ASSERT_TRUE(field_ && keyboard_);
    Tap(100, 20);  // the edit box takes the focus
    a_ = Find<KeyButton>("Main.Kbd.Row1.A");
    ASSERT_NE(a_, nullptr);
  }
  EditBox* field_ = nullptr;
  Keyboard* keyboard_ = nullptr;
  KeyButton* a_ = nullptr;
};

TEST_F(KeyboardTest, LayoutGivesSizeSpecialKeysAndToggles) {
  EXPECT_EQ(keyboard_->WindowSize(), Size(160, 38));
  EXPECT_EQ(keyboard_->Keys().Count(), 7);
  ASSERT_TRUE(keyboard_->Caps() && keyboard_->LShift() && keyboard_->RShift() && keyboard_->Back());
  EXPECT_EQ(keyboard_->Ctrl(), nullptr);
  EXPECT_EQ(keyboard_->Caps()->Type(), ButtonType::kToggle);
  EXPECT_EQ(keyboard_->LShift()->Type(), ButtonType::kToggle);
  EXPECT_EQ(a_->Type(), ButtonType::kRepeat);
  EXPECT_EQ(a_->KeyCode(), 0x41);
  // Keys flow left to right in their row.
  EXPECT_EQ(a_->GetScreenRect(), Rect(1, 101, 20, 18));
  EXPECT_EQ(Find<KeyButton>("Main.Kbd.Row1.B")->GetScreenRect(), Rect(21, 101, 20, 18));
}

TEST_F(KeyboardTest, KeysTypeIntoTheFocusedBox) {
  Tap(kA, kRow1);
  Tap(kB, kRow1);
  Tap(kDot, kRow1);
  // A key without a shifted caption sends the low byte of its code.
  EXPECT_STREQ(field_->Text(), "ab\xBE");
  Tap(1 + 80, kRow1);  // Back sends character 8
  EXPECT_STREQ(field_->Text(), "ab");
}

TEST_F(KeyboardTest, HeldKeyRepeatsAfter300MsThenEvery50Ms) {
  Down(kA, kRow1);
  EXPECT_STREQ(field_->Text(), "a");
  Run(290);
  EXPECT_EQ(field_->Length(), 1);
  Run(10);
  EXPECT_EQ(field_->Length(), 2);
  Run(700);  // one second after the press: 300, 350, ... 1000
  EXPECT_EQ(field_->Length(), 16);
  Up(kA, kRow1);
  Run(500);
  EXPECT_EQ(field_->Length(), 16);
}

TEST_F(KeyboardTest, ShiftHoldsForOneKeyAndTurnsBothShiftKeys) {
  Tap(kLShift, kRow2);
  EXPECT_TRUE(keyboard_->LShift()->IsPressed());
  EXPECT_TRUE(keyboard_->RShift()->IsPressed());
  EXPECT_STREQ(a_->Caption(), "A");
  // A key without a shifted caption keeps its caption.
  EXPECT_STREQ(Find<KeyButton>("Main.Kbd.Row1.Dot")->Caption(), ".");
  Tap(kA, kRow1);
  Tap(kA, kRow1);
  EXPECT_STREQ(field_->Text(), "Aa");
  EXPECT_FALSE(keyboard_->LShift()->IsPressed());
  EXPECT_FALSE(keyboard_->RShift()->IsPressed());
  EXPECT_STREQ(a_->Caption(), "a");
  // The right shift works the same way.
  Tap(kRShift, kRow2);
  EXPECT_TRUE(keyboard_->LShift()->IsPressed());
  Tap(kB, kRow1);
  EXPECT_STREQ(field_->Text(), "AaB");
}

TEST_F(KeyboardTest, CapsAndShiftTogetherShowNormalCaptions) {
  Tap(kCaps, kRow2);
  EXPECT_STREQ(a_->Caption(), "A");
  Tap(kLShift, kRow2);
  EXPECT_STREQ(a_->Caption(), "a");
  Tap(kA, kRow1);
  EXPECT_STREQ(field_->Text(), "a");
  // The letter released both shifts; caps stays on.
  EXPECT_FALSE(keyboard_->LShift()->IsPressed());
  EXPECT_FALSE(keyboard_->RShift()->IsPressed());
  EXPECT_TRUE(keyboard_->Caps()->IsPressed());
  EXPECT_STREQ(a_->Caption(), "A");
  Tap(kCaps, kRow2);
  EXPECT_STREQ(a_->Caption(), "a");
}

TEST_F(KeyboardTest, HardwareKeysShowOnTheKeysWithoutASecondCharacter) {
  // The host sends key down, the character, and key up for a typed key.
  KeyDown(0x41);
  EXPECT_TRUE(a_->IsPressed());
  Char('a');
  Run(1000);  // held longer than the repeat delay
  EXPECT_TRUE(a_->IsPressed());
  KeyUp(0x41);
  EXPECT_FALSE(a_->IsPressed());
  EXPECT_STREQ(field_->Text(), "a");
  // Shift held on the hardware keys shifts the captions while it is down.
  KeyDown(Keyboard::kShiftKey);
  EXPECT_TRUE(keyboard_->LShift()->IsPressed());
  EXPECT_STREQ(a_->Caption(), "A");
  KeyUp(Keyboard::kShiftKey);
  EXPECT_FALSE(keyboard_->LShift()->IsPressed());
  EXPECT_STREQ(a_->Caption(), "a");
  // Caps Lock toggles the Caps key.
  KeyDown(Keyboard::kCapsLockKey);
  KeyUp(Keyboard::kCapsLockKey);
  EXPECT_TRUE(keyboard_->Caps()->IsPressed());
  EXPECT_STREQ(a_->Caption(), "A");
  EXPECT_STREQ(field_->Text(), "a");
}

TEST_F(KeyboardTest, ToolFormTypesIntoTheActiveFormAndDrags) {
  OpenForm("Pad");
  auto* pad = dynamic_cast<KeyboardForm*>(desktop_->FindForm("Pad", nullptr));
  ASSERT_NE(pad, nullptr);
  ASSERT_NE(pad->GetKeyboard(), nullptr);
  EXPECT_EQ(desktop_->ActiveForm(), forms_[0]);
  Tap(kB, 250 + 1 + 9);
  EXPECT_STREQ(field_->Text(), "b");
  EXPECT_EQ(desktop_->ActiveForm(), forms_[0]);
  // Below the keyboard no child takes the stylus: the form follows it.
  Down(150, 295);
  Move(130, 285);
  Move(120, 275);
  Up(120, 275);
  EXPECT_EQ(pad->ScreenPosition(), Point(-30, 230));
  pad->ShowAt(40, 200);
  EXPECT_EQ(pad->ScreenPosition(), Point(40, 200));
}

}  // namespace
}  // namespace quillet::test
