#pragma once
// The fixture of the server client's tests: a home of the test's own (profile, settings), a
// real HTTP server on the loopback address that both base URLs point at, the message boxes and
// log lines the game writes, and a wait for completions that pumps the main queue.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/MessageBox.h"
#include "game/server/RequestBase.h"
#include "game/server/RequestClient.h"
#include "game/state/ProfileSync.h"
#include "game/state/Settings.h"
#include "game/state/User.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TempDir.h"

namespace clienttest {

struct Box {
    std::string title;
    std::string text;
};

class ClientFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.listening());
        resetGame();
        ASSERT_TRUE(game::RequestBase::setServerRoot(server_.baseUrl()));
        game::RequestClient::i();  // as the launch does: the profile's pushes go to the server
        engine::MessageBox::setPresenter([this](const std::string& title, const std::string& text) {
            boxes_.push_back({title, text});
        });
    }
    void TearDown() override {
        server_.releaseHeld();
        engine::MessageBox::setPresenter(nullptr);
        (void)game::RequestBase::setServerRoot("");
        resetGame();
    }
    static void resetGame() {
        engine::HttpClient::resetForTests();
        engine::MainQueue::i().drain();
        game::RequestClient::resetForTests();
        game::ProfileSync::install(nullptr);
        game::User::resetForTests();
        game::Settings::resetForTests();
    }

    /// Pumps the main queue until done() holds (10 s at most).
    static bool waitFor(const std::function<bool()>& done) { return testsupport::drainMainQueueUntil(done); }
    /// Pumps until every request sent so far has called its completion.
    static bool settle() {
        return waitFor([] { return engine::HttpClient::i().pendingCount() == 0; });
    }
    /// Runs call(done) where done must be called once by the service's callback; waits for it.
    template <class Call>
    void await(Call call) {
        auto calls = std::make_shared<int>(0);
        call([calls] { ++*calls; });
        EXPECT_TRUE(waitFor([calls] { return *calls > 0; }));
        EXPECT_TRUE(settle());
        EXPECT_EQ(*calls, 1);
    }
    /// The one request the server got; fails the test when it got another number.
    testsupport::RecordedRequest onlyRequest() {
        EXPECT_TRUE(server_.waitForRequests(1));
        const std::vector<testsupport::RecordedRequest> requests = server_.requests();
        EXPECT_EQ(requests.size(), 1u);
        return requests.empty() ? testsupport::RecordedRequest{} : requests.back();
    }

    testsupport::TempDir home_;
    testsupport::LoopbackHttpServer server_;
    engine::LogCapture log_;
    std::vector<Box> boxes_;
};

}  // namespace clienttest
