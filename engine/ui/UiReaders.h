#pragma once
// Readers of the widget classes (see docs/widgets.md for their layout attributes).

namespace engine {
class LayoutLoader;
}

namespace engine::ui {

void registerUiReaders(LayoutLoader& loader);

}  // namespace engine::ui
