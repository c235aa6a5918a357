/*
 * Finds a node by walking the tree depth first and testing each node's named ancestors against the
 * split path. findByNamePath splits the path once and hands search a result that the recursion
 * fills in. The search stops at the first match on screen but keeps the first match of any kind,
 * so a caller can tell a hidden node from an absent one.
 */
#include "engine/scene/NodePath.h"

#include <sstream>
#include <vector>

#include "engine/platform/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionScene.h"

namespace engine {
namespace {

std::vector<std::string> splitPath(const std::string& path) {
    std::vector<std::string> steps;
    std::istringstream in(path);
    std::string step;
    while (std::getline(in, step, '/')) {
        // A leading, trailing or doubled slash yields an empty piece, so "a//b" gives the same
        // steps as "a/b".
        if (!step.empty()) steps.push_back(step);
    }
    return steps;
}

// True when the node's name chain below root ends with steps: the node carries the last step,
// and the earlier steps are the names of its nearest named ancestors.
bool chainEndsWith(const Node* node, const Node* root, const std::vector<std::string>& steps) {
    if (node->getName() != steps.back()) return false;
    size_t want = steps.size() - 1;
    // For "nodeCenter/butTraining", want starts at 1 and drops to 0 at the parent named
    // nodeCenter; reaching root first leaves it at 1, so the match fails.
    for (const Node* up = node->getParent(); up && up != root && want > 0; up = up->getParent()) {
        if (up->getName().empty()) continue;
        if (up->getName() != steps[want - 1]) return false;
        --want;
    }
    return want == 0;
}

void search(const Node* root, Node* node, const std::vector<std::string>& steps, NodeSearch& found) {
    const std::vector<Node*>& children = node->getChildren();
    // Testing found.node here also ends the loops of the outer calls once a deeper one has
    // succeeded.
    for (auto it = children.rbegin(); it != children.rend() && !found.node; ++it) {
        Node* child = *it;
        if (chainEndsWith(child, root, steps)) {
            ++found.matches;
            if (!found.first) found.first = child;
            if (isOnScreen(child)) {
                found.node = child;
                return;
            }
        }
        // Hidden subtrees are searched too, since their matches still count and may become
        // found.first.
        search(root, child, steps, found);
    }
}

}  // namespace

NodeSearch findByNamePath(Node* root, const std::string& path) {
    NodeSearch found;
    const std::vector<std::string> steps = splitPath(path);
    if (root && !steps.empty()) search(root, root, steps, found);
    return found;
}

bool isOnScreen(const Node* node) {
    if (!node || !node->isRunning()) return false;
    for (const Node* n = node; n; n = n->getParent()) {
        if (!n->isVisible()) return false;
    }
    return true;
}

Node* shownScene() {
    Scene* scene = Director::i().getRunningScene();
    if (auto* transition = dynamic_cast<TransitionScene*>(scene)) scene = transition->getInScene();
    return scene;
}

}  // namespace engine
