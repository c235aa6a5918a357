#pragma once
// A scroll view whose items are stacked top to bottom (vertical) or left to right
// (horizontal), with a margin between them. The inner container grows to fit the items;
// the list keeps its place from the top when items come and go.
// Items are children of the inner container and are also retained by the list, so that an
// item taken out of the container some other way (removeFromParent, removeAllChildren) is
// never a dangling entry: the list forgets it at its next change or forceDoLayout().

#include <vector>

#include "engine/ui/ScrollView.h"

namespace engine::ui {

class ListView : public ScrollView {
public:
    enum class Gravity { Left, Right, CenterHorizontal, Top, Bottom, CenterVertical };

    static ListView* create();
    bool init() override;
    const char* className() const override { return "ListView"; }

    void pushBackCustomItem(Node* item);
    void insertCustomItem(Node* item, int index);
    void removeItem(int index);
    void removeLastItem();
    void removeAllItems();
    Node* getItem(int index) const;
    const std::vector<Node*>& getItems() const { return items_; }
    /// The item's index, or -1.
    int getIndex(const Node* item) const;

    void setItemsMargin(float margin);
    float getItemsMargin() const { return margin_; }
    /// Where items sit across the list (default: centred).
    void setGravity(Gravity gravity);

    /// Places the items again (done by every change; call it after resizing an item).
    void forceDoLayout();
    void setContentSize(Size size) override;
    ~ListView() override;

private:
    /// Forgets the items that are no longer in the inner container.
    void prune();

    std::vector<Node*> items_;  // retained; children of the inner container
    float margin_ = 0;
    Gravity gravity_ = Gravity::CenterHorizontal;
};

}  // namespace engine::ui
