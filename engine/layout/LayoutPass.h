#pragma once
// The layout pass: applies every node's LayoutRule, from the given node down, against its
// parent's current content size. Run it after giving a loaded layout its size (usually the
// visible size). Main thread only.

namespace engine {

class Node;

void doLayout(Node* root);

}  // namespace engine
