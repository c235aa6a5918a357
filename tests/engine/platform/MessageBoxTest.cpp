/*
 * Checks that showing a box writes one log line and hands title and text to the installed
 * presenter, if there is one. Both the presenter and the stderr setting outlive a single test, so
 * the fixture puts them back after each. Presenters and log captures must be in place before show
 * is called, since they receive only what is shown from then on.
 */
#include "engine/platform/MessageBox.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/base/Log.h"

namespace {

using engine::LogCapture;
using engine::MessageBox;

using Box = std::pair<std::string, std::string>;

class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override { engine::setLogToStderr(false); }
    void TearDown() override {
        // The presenters installed here capture test locals by reference; clearing them keeps a
        // later show from calling into a finished test's stack.
        MessageBox::setPresenter(nullptr);
        engine::setLogToStderr(true);
    }
};

TEST_F(MessageBoxTest, LogsOneLineAndHandsTheBoxToThePresenter) {
    std::vector<Box> shown;
    MessageBox::setPresenter(
        [&](const std::string& title, const std::string& text) { shown.emplace_back(title, text); });
    LogCapture log;
    MessageBox::show("Frostvale", "Insufficient funds");
    MessageBox::show("Facebook", "Connection error");
    EXPECT_EQ(shown,
              (std::vector<Box>{{"Frostvale", "Insufficient funds"}, {"Facebook", "Connection error"}}));
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"[II] MessageBox Frostvale: Insufficient funds",
                                                     "[II] MessageBox Facebook: Connection error"}));
}

TEST_F(MessageBoxTest, TextWithLineBreaksStaysOneLogLineButReachesThePresenterWhole) {
    std::vector<Box> shown;
    MessageBox::setPresenter(
        [&](const std::string& title, const std::string& text) { shown.emplace_back(title, text); });
    LogCapture log;
    MessageBox::show("Frost\nvale", "Your number\r\nwas sent");
    // Each break character becomes one space in the log: \n gives one, \r\n gives two.
    EXPECT_EQ(log.lines(), std::vector<std::string>{"[II] MessageBox Frost vale: Your number  was sent"});
    EXPECT_EQ(shown, (std::vector<Box>{{"Frost\nvale", "Your number\r\nwas sent"}}));
}

TEST_F(MessageBoxTest, WithoutAPresenterOnlyTheLogLineIsWritten) {
    int calls = 0;
    MessageBox::setPresenter([&](const std::string&, const std::string&) { ++calls; });
    EXPECT_TRUE(MessageBox::hasPresenter());
    MessageBox::setPresenter(nullptr);
    EXPECT_FALSE(MessageBox::hasPresenter());
    LogCapture log;
    MessageBox::show("Frostvale", "Please enter your phone number!");
    // The counter would catch a presenter still called after it was cleared with null.
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"[II] MessageBox Frostvale: Please enter your phone number!"});
}

TEST_F(MessageBoxTest, APresenterMayReplaceItselfWhileItRuns) {
    std::vector<std::string> calls;
    MessageBox::setPresenter([&](const std::string&, const std::string& text) {
        // The inner function refers to the test's own calls vector, so it stays valid once the
        // outer function is gone. Box a reaches the first presenter and box b the second.
        MessageBox::setPresenter(
            [&](const std::string&, const std::string& later) { calls.push_back("second " + later); });
        calls.push_back("first " + text);  // still safe: this presenter is kept alive for its call
    });
    MessageBox::show("Frostvale", "a");
    MessageBox::show("Frostvale", "b");
    EXPECT_EQ(calls, (std::vector<std::string>{"first a", "second b"}));
}

}  // namespace
