#pragma once
// The scene graph's node: a transform, a list of children and the hooks that bring a subtree
// on and off the screen.
//
// Ownership: a node is a Ref. A parent retains its children; removing a child releases it.
// create() returns an autoreleased node (see Ref.h), kept alive by whoever adds or retains it.
// Coordinates: design units, y up; position is where the anchor point sits in the parent;
// the anchor point is a fraction of the content size ((0,0) bottom-left, (0.5,0.5) centre).
// Rotation is in degrees, clockwise. Children are drawn in order of local z, then order of
// addition (stable for equal z); children with negative z are drawn before their parent.
// Main thread only. Changing the tree inside a callback of the tree walk that is visiting it is
// safe: removals keep the removed node alive until the walk is done (see Scheduler/dispatcher).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

class Action;
class Renderer;
class Scene;
struct LayoutRule;

class Node : public Ref {
public:
    static Node* create();
    /// Sets up the node; false means it could not be built (create() then gives nullptr).
    virtual bool init() { return true; }

    // --- identity -------------------------------------------------------------------------
    const std::string& getName() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    /// The class name, for dumps and messages ("Node", "Sprite", "Button", ...).
    virtual const char* className() const { return "Node"; }
    /// A short text that names the node for logs: "<Class | Tag = %d, name = %s>".
    virtual std::string getDescription() const;

    // --- geometry -------------------------------------------------------------------------
    Vec2 getPosition() const { return position_; }
    virtual void setPosition(Vec2 position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    Vec2 getAnchorPoint() const { return anchor_; }
    virtual void setAnchorPoint(Vec2 anchor);
    Size getContentSize() const { return contentSize_; }
    virtual void setContentSize(Size size);
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    /// Both scales; getScale() is meaningful when they are equal.
    float getScale() const { return scaleX_; }
    void setScale(float scale) { setScale(scale, scale); }
    virtual void setScale(float sx, float sy);
    void setScaleX(float sx) { setScale(sx, scaleY_); }
    void setScaleY(float sy) { setScale(scaleX_, sy); }
    float getRotation() const { return rotation_; }
    virtual void setRotation(float degrees);
    /// The node's rectangle in its parent's space (axis-aligned bounds of the transformed box).
    Rect getBoundingBox() const;

    // --- look -----------------------------------------------------------------------------
    bool isVisible() const { return visible_; }
    virtual void setVisible(bool visible) { visible_ = visible; }
    uint8_t getOpacity() const { return opacity_; }
    /// Sets the node's own opacity; the displayed opacity is its own times its parent's
    /// displayed opacity when cascading is on (the default), and its own otherwise.
    virtual void setOpacity(uint8_t opacity);
    uint8_t getDisplayedOpacity() const { return displayedOpacity_; }
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    void setCascadeOpacityEnabled(bool enabled);
    Color3B getColor() const { return color_; }
    virtual void setColor(Color3B color) { color_ = color; }

    // --- tree -----------------------------------------------------------------------------
    void addChild(Node* child);
    void addChild(Node* child, int localZOrder);
    void addChild(Node* child, int localZOrder, int tag);
    void addChild(Node* child, int localZOrder, const std::string& name);
    /// Removes the child; with cleanup its actions and schedules are stopped too.
    void removeChild(Node* child, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    void removeFromParent(bool cleanup = true);
    Node* getParent() const { return parent_; }
    /// Children in the order they are drawn.
    const std::vector<Node*>& getChildren() const;
    size_t getChildrenCount() const { return children_.size(); }
    /// The first direct child with this name or tag, or nullptr.
    Node* getChildByName(const std::string& name) const;
    Node* getChildByTag(int tag) const;
    /// The first node with this name anywhere below (depth-first, drawing order), or nullptr.
    Node* findDescendant(const std::string& name) const;
    int getLocalZOrder() const { return localZ_; }
    void setLocalZOrder(int z);
    /// The scene this node is in, or nullptr.
    Scene* getScene() const;

    // --- lifecycle ------------------------------------------------------------------------
    /// Called when the node joins a running scene (parents first). Overrides call the base.
    virtual void onEnter();
    /// Called when the node leaves a running scene (children first). Overrides call the base.
    virtual void onExit();
    bool isRunning() const { return running_; }
    /// Stops the node's actions and schedules, and those of its subtree.
    virtual void cleanup();

    // --- actions and schedules ------------------------------------------------------------
    /// Runs the action on this node (paused until the node is running). Returns the action.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    int getNumberOfRunningActions() const;
    /// Calls update(dt) every frame while the node is running.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float /*dt*/) {}
    /// Calls fn every `interval` seconds (0 = every frame) under key, while running.
    void schedule(std::function<void(float)> fn, float interval, const std::string& key);
    void scheduleOnce(std::function<void(float)> fn, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;

    // --- transforms -----------------------------------------------------------------------
    /// Node space → parent space.
    const AffineTransform& getNodeToParentTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const;
    Vec2 convertToNodeSpace(Vec2 worldPoint) const;
    Vec2 convertToWorldSpace(Vec2 nodePoint) const;
    /// True when the world point falls inside the node's content rectangle.
    bool hitTest(Vec2 worldPoint) const;

    // --- drawing --------------------------------------------------------------------------
    /// Draws the subtree: children below zero, the node itself, the rest. `parentToWorld`
    /// is the parent's world transform. Drawing never changes game state.
    virtual void visit(Renderer& renderer, const AffineTransform& parentToWorld);
    /// Draws the node alone with its world transform. The base draws nothing.
    virtual void draw(Renderer& /*renderer*/, const AffineTransform& /*nodeToWorld*/) {}

    // --- placement ------------------------------------------------------------------------
    /// How the layout pass places and sizes this node in its parent (see engine/layout/
    /// LayoutRule.h); null = keep position and size as they are.
    void setLayoutRule(std::shared_ptr<const LayoutRule> rule) { layoutRule_ = std::move(rule); }
    const LayoutRule* getLayoutRule() const { return layoutRule_.get(); }
    /// Marks the node as sized to the visible part of the screen (a scene, the root of a
    /// screen's or an overlay's layout; see engine::fitToScreen): when the visible size changes
    /// (a resized window, a rotated phone) or a scene enters at another size, the director
    /// gives it the new size and runs the layout pass below it again.
    void setFillsScreen(bool fills) { fillsScreen_ = fills; }
    bool fillsScreen() const { return fillsScreen_; }

    /// For the engine's walkers: the order in which a node was added among its siblings.
    unsigned getOrderOfArrival() const { return orderOfArrival_; }

    /// Use create(); public so that createAutoreleased and subclasses can construct.
    Node();
    ~Node() override;

protected:
    /// Called after the displayed opacity changed (labels and sprites refresh their tint).
    virtual void onDisplayedOpacityChanged() {}
    void updateDisplayedOpacity(uint8_t parentOpacity);

private:
    void insertChild(Node* child, int z);
    void detachChild(size_t index, bool cleanup);
    void sortChildren() const;

    std::string name_;
    int tag_ = -1;
    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    bool visible_ = true;
    uint8_t opacity_ = 255;
    uint8_t displayedOpacity_ = 255;
    bool cascadeOpacity_ = true;
    Color3B color_;

    Node* parent_ = nullptr;
    mutable std::vector<Node*> children_;  // retained; sorted lazily for drawing
    mutable bool childrenUnsorted_ = false;
    int localZ_ = 0;
    unsigned orderOfArrival_ = 0;
    bool running_ = false;
    bool fillsScreen_ = false;

    std::shared_ptr<const LayoutRule> layoutRule_;
    mutable AffineTransform toParent_;
    mutable bool transformDirty_ = true;
};

}  // namespace engine
