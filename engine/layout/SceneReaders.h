#pragma once
// Readers of the scene classes every layout may use: Node, Layer, Sprite, Label, ColorLayer.

namespace engine {

class LayoutLoader;

void registerSceneReaders(LayoutLoader& loader);

}  // namespace engine
