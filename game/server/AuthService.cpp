/*
 * Composes the sign-out request from the profile's current token and passes it to the installed
 * sender, or drops it with a log line.
 */
#include "game/server/AuthService.h"

#include <utility>

#include "engine/base/Log.h"
#include "game/state/User.h"

namespace game {

namespace {

AuthService::RequestSink& sink() {
    static AuthService::RequestSink installed;  // main thread only
    return installed;
}

}  // namespace

void AuthService::setRequestSink(RequestSink requestSink) {
    sink() = std::move(requestSink);
}

void AuthService::logout() {
    Request request{"users/logout", {{"token", User::i()->getToken()}}};
    if (!sink()) {
        engine::log("[II] AuthService: no server client; %s not sent", request.path.c_str());
        return;
    }
    // Calling a copy lets the sender replace the sink without destroying the function that is
    // running.
    RequestSink send = sink();
    send(request);
}

}  // namespace game
