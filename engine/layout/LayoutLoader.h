#pragma once
// Builds node trees and animation timelines from layout files (the engine's own XML format,
// described in docs/layout-format.md). Files are found through the search paths and parsed
// once; later loads of the same file reuse the parsed form. Main thread only.
//
// A file that is missing, not well-formed, of the wrong root, nested deeper than
// kMaxDepth, or holding invalid UTF-8 or out-of-range numbers gives one "[EE]" line naming the
// file and no result (nullptr). A record of a class without a reader is logged and replaced by
// a plain node, so the rest of the tree still loads.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/base/Singleton.h"

namespace engine {

class ActionTimeline;
class Node;
class NodeReader;
struct LayoutFile;

class LayoutLoader {
public:
    static constexpr int kMaxDepth = 128;

    static LayoutLoader& i();

    /// Registers the reader factory under a name ("ButtonReader"). Registering a name that is
    /// already registered has no effect.
    using ReaderFactory = std::function<NodeReader*()>;
    void registerReaderObject(const std::string& readerName, ReaderFactory factory);
    bool isRegistered(const std::string& readerName) const;

    /// The tree of the layout file, autoreleased; nullptr on failure (logged).
    Node* createNode(const std::string& file);
    /// The animation timeline of the layout file, autoreleased; nullptr on failure (logged).
    /// A file without a timeline gives an empty one (no animations).
    ActionTimeline* createTimeline(const std::string& file);

    /// Reads and parses the file into the cache without building anything, so that a later
    /// createNode does not pay for it. Returns the image files its nodes name (the attributes
    /// "image", "normal", "pressed", "disabled", each once, in file order), for a caller that
    /// decodes them ahead too; nothing on failure (logged as for createNode).
    std::optional<std::vector<std::string>> preload(const std::string& file);

    /// Forgets the parsed files (content tools reload changed files).
    void purgeCache();

    /// For tools that load layouts without the game's readers (the layout preview): a class
    /// without a reader is then expected, and its stand-in is told once per class as an
    /// information line ("[II] Layout: class MainAvatar has no reader here; plain nodes stand
    /// in") instead of an error for every record. Off by default.
    void setMissingReadersExpected(bool expected) { missingReadersExpected_ = expected; }

private:
    friend class Singleton<LayoutLoader>;
    LayoutLoader();
    std::shared_ptr<const LayoutFile> load(const std::string& file);
    Node* build(const struct LayoutRecord& record, NodeReader** readerOut);

    std::map<std::string, ReaderFactory> readers_;
    std::map<std::string, std::shared_ptr<const LayoutFile>> cache_;
    bool missingReadersExpected_ = false;
    std::set<std::string> standInsTold_;  // classes whose expected stand-in was logged
};

}  // namespace engine
