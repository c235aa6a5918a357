#pragma once
// The one reset of the game's singletons, for tests and the headless driver: whatever fixture
// or driver wants a fresh game calls these, so that no list of singletons drifts from another.
// A new singleton of the game is added here. Main thread only; never called by the game.

namespace game {

/// Lets the screens go while the director that shows them still lives (they leave through the
/// dispatcher their widgets registered with): the controls (their fingers let go, their
/// focused button forgotten), the screen stack and the ghost recorder.
void releaseScreensForTests();
/// Drops the rest of the game: the race, the profile and the player's own runs, the menu's
/// screen warm-up, the settings,
/// the music and the sounds, the data tables, the native alert, the told save failures, the
/// HTTP client and the request layer, the profile's server pushes; hides the on-screen
/// keyboard. The next use of each makes a fresh one.
void resetGameStateForTests();
/// Both, in that order (the director is the caller's: a headless harness keeps its own).
void resetGameForTests();

}  // namespace game
