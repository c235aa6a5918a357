#pragma once
// Small layouts of the range's widgets in a temporary asset root, over the headless runner:
// plain-colour PNGs for the sprites, fresh parse and texture caches per test. A test writes its
// layout, registers the readers it needs and puts the loaded tree into a running scene.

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

    /// Touch `id` goes down / moves / goes up at a design point; one frame delivers it.
    void down(engine::Vec2 p, int id = 0) {
        run().touchDown(p, id);
        run().runFrames(1);
    }
    void move(engine::Vec2 p, int id = 0) {
        run().touchMove(p, id);
        run().runFrames(1);
    }
    void up(engine::Vec2 p, int id = 0) {
        run().touchUp(p, id);
        run().runFrames(1);
    }
    /// Down and up at once, a frame each.
    void tapAt(engine::Vec2 p, int id = 0) { run().tap(p, id); }
};

}  // namespace rangetest
