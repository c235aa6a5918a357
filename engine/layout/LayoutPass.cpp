/*
 * Sizes and places nodes from their rules, working from a parent down to its children, because a
 * child's numbers come from its parent's content size. doLayout starts from the size the root
 * already has, while the screen functions set the visible size first and then call doLayout. A
 * null root is ignored.
 */
#include "engine/layout/LayoutPass.h"

#include <algorithm>
#include <cmath>

#include "engine/layout/LayoutRule.h"
#include "engine/platform/Director.h"
#include "engine/scene/Node.h"

namespace engine {
namespace {

// One axis: the node's extent along it (size × scale), its anchor, and the parent's size.
float place(float current, float extent, float anchor, float parent, const std::optional<float>& low,
            const std::optional<float>& high, const std::optional<float>& center,
            const std::optional<float>& percent) {
    // With parent 200, extent 50 and anchor 0.5, low 10 gives 35, so the near edge is at 10; high
    // 10 gives 165, so the far edge is at 190. percent places the anchor point itself.
    if (low) return *low + anchor * extent;
    if (high) return parent - *high - (1 - anchor) * extent;
    if (center) return parent / 2 + *center + (anchor - 0.5f) * extent;
    if (percent) return *percent * parent;
    return current;
}

void applyRule(Node* node, Size parent) {
    const LayoutRule* rule = node->getLayoutRule();
    if (!rule) return;
    Size size = node->getContentSize();
    if (rule->stretchWidth) {
        // Content size is measured before scaling, so the room is divided by the scale: parent
        // 400, margins 10 and 10, scale 2 give 190. A scale of 0 counts as 1 to avoid dividing by
        // zero.
        float sx = node->getScaleX() != 0 ? std::fabs(node->getScaleX()) : 1;
        size.width = std::max(0.0f, (parent.width - rule->left.value_or(0) - rule->right.value_or(0)) / sx);
    }
    if (rule->stretchHeight) {
        float sy = node->getScaleY() != 0 ? std::fabs(node->getScaleY()) : 1;
        size.height = std::max(0.0f, (parent.height - rule->bottom.value_or(0) - rule->top.value_or(0)) / sy);
    }
    if (size != node->getContentSize()) node->setContentSize(size);
    Vec2 anchor = node->getAnchorPoint();
    Vec2 pos = node->getPosition();
    pos.x = place(pos.x, size.width * node->getScaleX(), anchor.x, parent.width, rule->left, rule->right,
                  rule->hcenter, rule->percentX);
    pos.y = place(pos.y, size.height * node->getScaleY(), anchor.y, parent.height, rule->bottom, rule->top,
                  rule->vcenter, rule->percentY);
    node->setPosition(pos);
}

void layoutChildren(Node* node) {
    for (Node* child : node->getChildren()) {
        applyRule(child, node->getContentSize());
        layoutChildren(child);
    }
}

}  // namespace

void doLayout(Node* root) {
    if (!root) return;
    if (Node* parent = root->getParent()) applyRule(root, parent->getContentSize());
    layoutChildren(root);
}

void fitToScreen(Node* root) {
    if (!root) return;
    root->setFillsScreen(true);
    root->setContentSize(Director::i().getVisibleSize());
    doLayout(root);
}

void refitScreens(Node* root) {
    if (!root) return;
    const Size visible = Director::i().getVisibleSize();
    if (root->fillsScreen() && root->getContentSize() != visible) {
        root->setContentSize(visible);
        doLayout(root);
    }
    // Unmarked nodes are searched too, after this node's own layout has run.
    for (Node* child : root->getChildren()) refitScreens(child);
}

}  // namespace engine
