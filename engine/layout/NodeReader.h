#pragma once
// Builds nodes of one class from layout records. The layout loader finds the reader of a
// record's class X under the name "XReader". Custom widgets bring their own reader (a
// singleton with i()/purge()) and register it before their layout is loaded.

namespace engine {

class Node;
struct LayoutRecord;

class NodeReader {
public:
    virtual ~NodeReader() = default;

    /// Creates the node of the record (autoreleased), applies the standard properties to it
    /// and returns it; nullptr when it cannot be made (the loader then logs and goes on).
    /// Children are not created here: the loader adds them afterwards through attachChild.
    /// The name is the layout readers' usual one, after a binary layout format; it reads our
    /// text layout record (docs/layout-format.md), no FlatBuffers.
    virtual Node* createNodeWithFlatBuffers(const LayoutRecord& options) = 0;

    /// Adds a child built by the loader to a node this reader made. Containers whose children
    /// live in an inner node (scroll and list views) override it.
    virtual void attachChild(Node* parent, Node* child, const LayoutRecord& childRecord);

    /// Applies the standard node properties of a record: name, tag, pos, anchor, size, scale,
    /// rotation, z, opacity, cascadeOpacity, visible, color and the placement rule
    /// (left/right/hcenter/xpercent, bottom/top/vcenter/ypercent, stretch). Named like
    /// createNodeWithFlatBuffers, and likewise reads our text layout record.
    static void setPropsWithFlatBuffers(Node* node, const LayoutRecord& options);
};

}  // namespace engine
