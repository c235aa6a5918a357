#pragma once
// The reader half of a custom widget: a singleton layout reader that makes the widget (through
// its create(), i.e. init()) and applies the layout record's standard node properties to it.
//
//   class ShootFlagReader : public WidgetReader<ShootFlag, ShootFlagReader> {
//   public:
//       static constexpr const char* kName = "ShootFlagReader";
//   };
//   ShootFlagReader::registerReader();   // before the layout that holds a ShootFlag is loaded
//
// i() makes the reader on first use (engine::Singleton); purge() destroys it, so the next i()
// makes a new one.
// registerReader() registers i() with the layout loader under kName; registering again has no
// further effect. Main thread only.

#include "engine/base/Ref.h"
#include "engine/base/Singleton.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/layout/NodeReader.h"

namespace game {

template <class Widget, class Self>
class WidgetReader : public engine::NodeReader {
public:
    static Self* i() { return &engine::Singleton<Self>::get(); }
    static void purge() { engine::Singleton<Self>::resetForTests(); }
    static void registerReader() {
        engine::LayoutLoader::i().registerReaderObject(Self::kName,
                                                       [] { return static_cast<engine::NodeReader*>(i()); });
    }

    /// The widget (autoreleased) with the record's standard properties; nullptr when its init
    /// fails.
    engine::Node* createNodeWithFlatBuffers(const engine::LayoutRecord& options) override {
        Widget* widget = engine::createAutoreleased<Widget>();
        if (!widget) return nullptr;
        setPropsWithFlatBuffers(widget, options);
        return widget;
    }
};

}  // namespace game
