/*
 * Passes a finished race to the installed sender or, when there is none, queues a local success
 * reply.
 */
#include "game/server/GameService.h"

#include <utility>

#include "engine/base/Log.h"
#include "engine/base/MainQueue.h"

namespace game {

namespace {

GameService::ResultsSender& resultsSender() {
    static GameService::ResultsSender* sender = new GameService::ResultsSender;  // for the process
    return *sender;
}

}  // namespace

void GameService::setResultsSender(ResultsSender sender) {
    resultsSender() = std::move(sender);
}

void GameService::sendResults(const ResultsItem& item, ResultsReply reply) {
    // Tests and calls a copy, so the sender may be replaced during its own call.
    if (ResultsSender sender = resultsSender()) {
        sender(item, std::move(reply));
        return;
    }
    engine::logLine("[II] GameService: no server client; the result stays on this device");
    // Posted rather than called here, so that the completion does not run inside the caller's own
    // call.
    engine::MainQueue::i().post([reply = std::move(reply)] {
        if (reply) reply(Error{}, 1, {});
    });
}

}  // namespace game
