/*
 * Views come from one process-wide factory slot, which starts with the headless maker and is read
 * afresh on each createWithRect call.
 */
#include "engine/platform/View.h"

namespace engine {
namespace {

std::unique_ptr<View> makeHeadless(const std::string& title, const Rect& rect, float zoom) {
    return std::make_unique<HeadlessView>(title, rect.size, zoom);
}

View::Factory& factory() {
    static View::Factory* installed = new View::Factory(makeHeadless);  // never destroyed
    return *installed;
}

}  // namespace

View::View(std::string title, Size frameSize, float zoom)
    : title_(std::move(title)), frameSize_(frameSize), zoom_(zoom) {}

View::~View() = default;

void View::setFactory(Factory f) {
    // The slot never holds an empty function, so createWithRect can call it unchecked; calling an
    // empty std::function throws.
    factory() = f ? std::move(f) : Factory(makeHeadless);
}

std::unique_ptr<View> View::createWithRect(const std::string& title, const Rect& rect,
                                           float frameZoomFactor) {
    return factory()(title, rect, frameZoomFactor);
}

}  // namespace engine
