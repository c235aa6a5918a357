#pragma once
// Makes the first open of the track selection, the character screen and the store as quick as
// the later ones. Opening one the first time used to read and parse its layout files (10 to
// 40 ms in the click's frame); while the main menu idles, the warm-up parses one of those
// files a frame and hands every picture they and the catalogues name to the texture cache's
// background loader. Once per run. Main thread only.

namespace engine {
class Node;
}

namespace game {

/// Starts the warm-up on `menu` (its schedule, so it stops with the menu); nothing when it ran
/// or runs already in this process.
void warmUpScreens(engine::Node* menu);

/// The layout files the warm-up parses, in order.
const char* const* warmedLayouts(int& count);

/// For tests only: lets the next warmUpScreens run again.
void resetScreenWarmupForTests();

}  // namespace game
