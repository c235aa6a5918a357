/*
 * Checks how text fields and the one shared keyboard work together: attaching by tap or call,
 * typing, deleting, length limits and letting go of the keyboard. The keyboard's open and closed
 * notices and the fields' own events land in the same journal, so the expected strings also fix
 * the order between the two. Text goes in through Keyboard::i() and reaches whichever field is
 * attached.
 */
#include "engine/ui/TextField.h"

#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/Keyboard.h"
#include "tests/engine/ui/UiFixture.h"

namespace {

using engine::Size;
using engine::Vec2;
using engine::ui::Keyboard;
using engine::ui::TextField;

// The keyboard outlives each test, so its listener is set for every test and taken off again
// afterwards.
class TextFieldTest : public uitest::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        Keyboard::i().setVisibilityListener([this](bool open) { heard.push_back(open ? "open" : "closed"); });
    }
    void TearDown() override {
        // The listener captures this fixture; left in place, it would be called on a destroyed
        // object by a later test.
        Keyboard::i().setVisibilityListener(nullptr);
        UiFixture::TearDown();
    }

    /// A 200 x 40 field centred at the point; its events go to the journal as "name 0" ... "name 3".
    TextField* field(const std::string& name, Vec2 at) {
        TextField* f = TextField::create("Имя", "", 20);
        f->setContentSize(Size(200, 40));
        f->setPosition(at);
        scene()->addChild(f);
        f->addEventListener([this, name](engine::Ref*, TextField::EventType type) {
            // The enum's number is written, so the order of its values matters to the expected
            // strings: 0 attached, 1 detached, 2 text inserted, 3 deleted backward.
            heard.push_back(name + " " + std::to_string(static_cast<int>(type)));
        });
        return f;
    }
};

TEST_F(TextFieldTest, ATapAttachesTheFieldAndTypingGoesIntoIt) {
    TextField* f = field("f", {300, 300});
    tap({300, 300});
    EXPECT_TRUE(f->isAttached());
    EXPECT_EQ(Keyboard::i().getAttached(), f);
    EXPECT_EQ(take(), "open, f 0");

    // One event comes per insertText() call, not per character: two calls of three characters give
    // two "f 2".
    Keyboard::i().insertText("При");
    Keyboard::i().insertText("вет");
    // Takes a whole character, the two UTF-8 bytes of the last letter, and not a single byte.
    Keyboard::i().deleteBackward();
    EXPECT_EQ(f->getString(), "Приве");
    EXPECT_EQ(take(), "f 2, f 2, f 3");

    Keyboard::i().pressReturn();
    EXPECT_FALSE(f->isAttached());
    EXPECT_FALSE(Keyboard::i().isOpen());
    // The keyboard's notice comes before the field's own.
    EXPECT_EQ(take(), "closed, f 1");
    Keyboard::i().insertText("x");
    EXPECT_EQ(f->getString(), "Приве") << "typing goes nowhere without an attached field";
}

TEST_F(TextFieldTest, MaxLengthCountsCharactersNotBytes) {
    TextField* f = field("f", {300, 300});
    // Four characters here are eight bytes in UTF-8, so a limit counted in bytes would stop after
    // two letters.
    f->setMaxLength(4);
    ASSERT_TRUE(f->attachWithIME());
    Keyboard::i().insertText("Пр");
    Keyboard::i().insertText("ивет");  // only two of these fit
    EXPECT_EQ(f->getString(), "Прив");
    // Drops the events so far, so that the next check sees just the refused insert.
    take();
    Keyboard::i().insertText("ы");
    EXPECT_EQ(take(), "") << "a full field takes nothing and reports nothing";
    Keyboard::i().deleteBackward();
    EXPECT_EQ(f->getString(), "При");
    f->setString("Снегопад");
    EXPECT_EQ(f->getString(), "Снег") << "set text obeys the limit too";
}

TEST_F(TextFieldTest, OnlyPrintableWellFormedTextEnters) {
    TextField* f = field("f", {300, 300});
    ASSERT_TRUE(f->attachWithIME());
    // The newline, the tab and the 0x7f control character are dropped, while the letters around
    // them stay.
    Keyboard::i().insertText("a\nb\tc\x7f");
    Keyboard::i().insertText("\xd0");      // half a character
    // Had the field kept the 0xd0 from the call before, 0x80 would complete it to a valid
    // character. The result shows that each call is judged by itself.
    Keyboard::i().insertText("\x80\xbf");  // continuation bytes alone
    Keyboard::i().insertText("ё");
    EXPECT_EQ(f->getString(), "abcё");
    // The two deletions remove the two-byte letter and then the "c".
    Keyboard::i().deleteBackward();
    Keyboard::i().deleteBackward();
    EXPECT_EQ(f->getString(), "ab");
}

TEST_F(TextFieldTest, ATouchOutsideDetachesAndTheTouchStillReachesWhatIsThere) {
    TextField* f = field("f", {300, 300});
    engine::ui::Button* b = engine::ui::Button::create();
    b->setContentSize(Size(100, 50));
    b->setPosition(Vec2(300, 100));
    scene()->addChild(b);
    listen(b, "but");
    tap({300, 300});
    take();
    // A single tap does both jobs: the field lets go first, and then the button gets its full
    // began, ended and click.
    tap({300, 100});
    EXPECT_FALSE(f->isAttached());
    EXPECT_EQ(take(), "closed, f 1, but Began, but Ended, but click");
    tap({300, 100});
    EXPECT_EQ(take(), "but Began, but Ended, but click") << "a detached field no longer watches";
}

TEST_F(TextFieldTest, TappingAnotherFieldMovesTheKeyboardToIt) {
    TextField* a = field("a", {300, 300});
    TextField* b = field("b", {300, 200});
    tap({300, 300});
    take();
    tap({300, 200});
    EXPECT_FALSE(a->isAttached());
    EXPECT_TRUE(b->isAttached());
    EXPECT_EQ(take(), "closed, a 1, open, b 0") << "the touch outside a detaches it, the tap on b attaches b";
    b->attachWithIME();
    EXPECT_EQ(take(), "") << "attaching the attached field again reports nothing";
}

TEST_F(TextFieldTest, LeavingTheScreenDetaches) {
    TextField* f = field("f", {300, 300});
    // Holds a reference, so the field can still be asked about its state after leaving its parent.
    engine::RefPtr<TextField> keep(f);
    tap({300, 300});
    take();
    f->removeFromParent();
    EXPECT_FALSE(f->isAttached());
    EXPECT_EQ(take(), "closed, f 1");
}

TEST_F(TextFieldTest, AFieldDestroyedWhileAttachedLeavesNoDanglingKeyboard) {
    engine::RefPtr<TextField> f(TextField::create());
    ASSERT_TRUE(f->attachWithIME());  // off the screen: only its destruction lets go
    // Drops the test's own reference; the field has no parent that could hold another.
    f.reset();
    run().runFrames(1);  // the pool lets go of the last reference
    EXPECT_EQ(Keyboard::i().getAttached(), nullptr);
    // With no field attached, typing and deleting must do nothing instead of reaching the
    // destroyed field.
    Keyboard::i().insertText("x");
    Keyboard::i().deleteBackward();
    tap({10, 10});  // its outside watcher is gone too
}

TEST_F(TextFieldTest, ATouchCallbackMayRemoveTheFieldItWasTapping) {
    TextField* f = field("f", {300, 300});
    // Removes the field in the middle of its own tap, before the tap has attached it. The empty
    // journal shows that the keyboard did not even open for a moment.
    f->addTouchEventListener([](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
        if (type == engine::ui::Widget::TouchEventType::Ended)
            static_cast<TextField*>(sender)->removeFromParent();
    });
    tap({300, 300});
    EXPECT_EQ(Keyboard::i().getAttached(), nullptr)
        << "a field that left the screen does not take the keyboard";
    EXPECT_EQ(take(), "");
}

TEST_F(TextFieldTest, ADisabledFieldIsNotAttachedByATap) {
    TextField* f = field("f", {300, 300});
    // Disabled before the tap, so neither the keyboard nor the field may report anything.
    f->setEnabled(false);
    tap({300, 300});
    EXPECT_FALSE(f->isAttached());
    EXPECT_EQ(take(), "");
}

}  // namespace
