/*
 * Checks that native alerts and message boxes both surface as dialogs in one DialogOverlay while a
 * DesktopAlerts object is alive. Requests enter through the static NativeAlert and MessageBox
 * calls, queue in the overlay, and leave when the test cancels, chooses or confirms the front
 * dialog, which sends an alert's answer back to its callback. Because NativeAlert keeps state
 * between calls, the fixture resets it before and after a test.
 */
#include "desktop/DesktopAlerts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/DialogOverlay.h"
#include "engine/base/Log.h"
#include "engine/platform/MessageBox.h"
#include "game/app/NativeAlert.h"

using namespace game;

namespace {

class DesktopAlertsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogToStderr(false);
        NativeAlert::resetForTests();
    }
    void TearDown() override {
        NativeAlert::resetForTests();
        engine::setLogToStderr(true);
    }
    // Lives in the fixture, so queued dialogs can still be inspected after a DesktopAlerts object
    // is gone.
    desktop::DialogOverlay overlay_;
};

TEST_F(DesktopAlertsTest, AnAlertIsADialogWhoseButtonsReportTheirAndroidConstants) {
    desktop::DesktopAlerts alerts(overlay_);
    std::vector<int> answers;
    // Packs tag and button into one number: tag 4 with -1 gives 39, tag 5 with 0 gives 50.
    auto remember = [&](int tag, NativeAlert::ButtonType type) {
        answers.push_back(tag * 10 + static_cast<int>(type));
    };
    engine::LogCapture log;
    NativeAlert::showWithCallback("Frostvale", "Sign out?", "No", "Yes", "", 4, remember);
    NativeAlert::showWithCallback("Frostvale", "Later?", "", "", "Maybe", 5, remember);
    EXPECT_TRUE(answers.empty());  // nothing is answered while showing

    ASSERT_TRUE(overlay_.isShowing());
    const desktop::DialogOverlay::Dialog* asked = overlay_.front();
    ASSERT_EQ(asked->buttons.size(), 2u);
    EXPECT_EQ(asked->buttons[0].title, "No");
    EXPECT_EQ(asked->buttons[1].title, "Yes");
    EXPECT_EQ(asked->defaultButton, 1);  // Return says yes, Escape says no
    EXPECT_EQ(asked->cancelButton, 0);
    EXPECT_TRUE(overlay_.cancel());
    EXPECT_EQ(answers, std::vector<int>{40 - 1});

    ASSERT_EQ(overlay_.front()->buttons.size(), 1u);
    EXPECT_EQ(overlay_.front()->buttons[0].title, "Maybe");
    // Index 0 answers 0 here, while index 0 of the first dialog answered -1: the constant follows
    // the kind of button, not its place in the row.
    overlay_.choose(0);
    EXPECT_EQ(answers, (std::vector<int>{39, 50}));
    EXPECT_TRUE(log.contains("nativeAlert showing desktop-alert-1"));
    EXPECT_TRUE(log.contains("nativeAlert alertDidDismiss 4 (desktop-alert-1) with -1"));
    EXPECT_TRUE(log.contains("nativeAlert alertDidDismiss 5 (desktop-alert-2) with 0"));
    EXPECT_EQ(NativeAlert::pendingCount(), 0u);
}

TEST_F(DesktopAlertsTest, MessageBoxesQueueAsOkDialogsAndThePresentersGoWithTheObject) {
    {
        desktop::DesktopAlerts alerts(overlay_);
        engine::MessageBox::show("Frostvale", "Insufficient funds");
        engine::MessageBox::show("Facebook", "Connection error");
        ASSERT_EQ(overlay_.queuedCount(), 2u);
        EXPECT_EQ(overlay_.front()->title, "Frostvale");
        EXPECT_EQ(overlay_.front()->buttons.at(0).title, "OK");
        EXPECT_TRUE(overlay_.confirm());
        EXPECT_EQ(overlay_.front()->text, "Connection error");
    }
    EXPECT_FALSE(engine::MessageBox::hasPresenter());
    engine::LogCapture log;
    NativeAlert::showWithCallback("Frostvale", "Sign out?", "No", "Yes", "", 1,
                                  [](int, NativeAlert::ButtonType) {});
    EXPECT_TRUE(log.contains("nativeAlert :("));  // no presenter any more
    // What is left is "Connection error": confirming removed the first box, and the alert without
    // a presenter added nothing.
    EXPECT_EQ(overlay_.queuedCount(), 1u);
}

}  // namespace
