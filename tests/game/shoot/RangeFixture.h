#pragma once
// Small layouts of the range's widgets over the layout tests' fixture (a temporary asset root,
// plain-colour PNGs for the sprites, fresh caches, gestures). A test writes its layout,
// registers the readers it needs and puts the loaded tree into a running scene.

#include <string>

#include "engine/layout/LayoutLoader.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "tests/engine/layout/LayoutFixture.h"

namespace rangetest {

class RangeFixture : public layouttest::LayoutFixture {
protected:
    /// Writes the layout under the asset root as `file` and returns its tree added to the
    /// running scene (nullptr when it does not load).
    engine::Node* show(const std::string& file, const std::string& layoutText) {
        write(file, layoutText);
        engine::Node* root = load(file);
        if (root) scene()->addChild(root);
        return root;
    }
};

}  // namespace rangetest
