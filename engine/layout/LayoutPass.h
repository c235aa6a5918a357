#pragma once
// The layout pass: applies every node's LayoutRule, from the given node down, against its
// parent's current content size. Run it after giving a loaded layout its size (usually the
// visible size). Main thread only.

namespace engine {

class Node;

void doLayout(Node* root);

/// Gives root the director's visible size, runs the layout pass and marks root as filling the
/// screen (Node::setFillsScreen), so that a later change of the visible size lays it out again.
/// What every screen and overlay does with the root of its layout.
void fitToScreen(Node* root);

/// Below and with root: every node marked as filling the screen whose size is not the visible
/// size gets it, and the layout pass below it runs again (outer ones first). The director calls
/// it when the visible size changes and when a scene enters.
void refitScreens(Node* root);

}  // namespace engine
