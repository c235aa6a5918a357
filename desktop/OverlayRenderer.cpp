/*
 * Finishes a frame through the target, dialogs last, and then takes over its statistics.
 */
#include "desktop/OverlayRenderer.h"

#include "desktop/DialogOverlay.h"

namespace desktop {

void OverlayRenderer::endFrame() {
    overlay_.draw(target_);
    target_.endFrame();
    stats_ = target_.getStats();
}

}  // namespace desktop
