/*
 * Runs a race as a small state machine over a clock that is never accumulated: elapsed time is an
 * end point minus startTime. The state changes check the current state first, while pswitch() and
 * addTimePenalty() work in any state. Pauses and penalties both shift the start through
 * setStartTime(), which keeps startSeconds in step with it.
 */
#include "game/state/Game.h"

#include "engine/base/Singleton.h"
#include "engine/base/System.h"

namespace game {

namespace {
constexpr int64_t kNanosPerSecond = 1'000'000'000;
}

Game* Game::i() {
    return &engine::Singleton<Game>::get();
}

void Game::resetForTests() {
    engine::Singleton<Game>::resetForTests();
}

Game::Game() {
    reset();
}

void Game::reset() {
    // Swapping with an empty callable destroys the old one now: whatever it captured (the
    // previous race scene) is released before the next race begins.
    std::function<void()>().swap(onCoinsChanged);
    state = Wait;
    part = Track;
    startSeconds = 0;
    finishTime = 0;
    pauseTime = 0;
    cntLoops = -1;
    cntLoopsTotal = 3;
    shootResults.clear();
    coins = 0;
    penaltySeconds = 0;
    lapEnds.clear();
}

void Game::setStartTime(int64_t nanos) {
    startTime = nanos;
    // Integer division truncates toward zero, as the race timer expects (a start 0.9 s after
    // a whole second shows that whole second).
    startSeconds = static_cast<int32_t>(startTime / kNanosPerSecond);
}

void Game::start(Part newPart) {
    if (state != Wait) return;
    state = Play;
    part = newPart;
    setStartTime(engine::sys::nowNanos());
}

void Game::pause() {
    if (state != Play) return;
    state = Pause;
    pauseTime = engine::sys::nowNanos();
}

void Game::resume() {
    if (state != Pause) return;
    state = Play;
    // Started at 100 s, paused at 130 and resumed at 150, the start becomes 120, so the race time
    // continues from 30 s.
    setStartTime(startTime + (engine::sys::nowNanos() - pauseTime));
}

void Game::pswitch(Part newPart) {
    part = newPart;
}

void Game::finish() {
    if (state != Play) return;
    state = Finish;
    finishTime = engine::sys::nowNanos();
}

void Game::abort() {
    if (state != Pause) return;
    state = Abort;
}

void Game::addTimePenalty(long seconds) {
    penaltySeconds += seconds;
    // With a start at 100 s, a 12 s penalty moves it to 88, so at 130 the race time reads 42 s
    // instead of 30.
    setStartTime(startTime - static_cast<int64_t>(seconds) * kNanosPerSecond);
}

int64_t Game::getDuration() const {
    return (state == Pause ? pauseTime : finishTime) - startTime;
}

int64_t Game::getRaceTime() const {
    switch (state) {
        case Wait:
            return 0;
        case Play:
            return engine::sys::nowNanos() - startTime;
        // getDuration() would subtract from finishTime here, which abort() does not set.
        case Abort:
            return pauseTime - startTime;
        default:
            return getDuration();
    }
}

void Game::cntLoopsInc() {
    if (state != Play) return;
    ++cntLoops;
    // Counting from -1, the first crossing gives 0 and stores nothing; the second gives 1 and
    // stores the end of the first lap.
    if (cntLoops >= 1) lapEnds.push_back(getRaceTime());
}

long Game::wholeSeconds(int64_t nanos) {
    return nanos > 0 ? static_cast<long>(nanos / kNanosPerSecond) : 0;
}

void Game::addShootResult(int hits) {
    if (state == Play) shootResults.push_back(hits);
}

const char* Game::stateLabel(int s) {
    switch (s) {
        case Wait:
            return "Game state: Wait";
        case Play:
            return "Game state: Play";
        case Pause:
            return "Game state: Pause";
        case Finish:
            return "Game state: Finish";
        case Abort:
            return "Game state: Abort";
        default:
            return "";
    }
}

}  // namespace game
