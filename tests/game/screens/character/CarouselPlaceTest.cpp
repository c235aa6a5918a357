// Where the carousels put a card by its page's offset: the page in view at the anchor, full
// size and opaque; a page one page width away smaller, lower, pulled towards the middle (the
// left side a little further) with its parts transparent.

#include "game/screens/character/ItemsPageView.h"

#include <gtest/gtest.h>

using game::CarouselPlace;

namespace {

struct Case {
    float offset;  ///< in page widths
    float scale;
    float xFactor;  ///< of W * 0.5025
    float yFactor;  ///< of H * 0.5047
    int opacity;
};

TEST(CarouselPlace, PlacesACardByItsPagesOffset) {
    const engine::Size view(360, 440);
    const Case cases[] = {
        {0, 1, 1, 1, 255},
        {-1, 0.717f, 1 + 0.283f * 1.93f, 1 - 0.283f * 0.73f, 0},  // 1.546, 0.793
        {1, 0.717f, 1 - 0.283f * 1.83f, 1 - 0.283f * 0.73f, 0},
        {-0.5f, 1 - 0.1415f, 1 + 0.1415f * 1.93f, 1 - 0.1415f * 0.73f, 127},
    };
    for (const Case& c : cases) {
        const CarouselPlace place = CarouselPlace::at(view, c.offset * view.width);
        EXPECT_NEAR(place.scale, c.scale, 1e-4) << c.offset;
        EXPECT_NEAR(place.position.x, view.width * 0.5025f * c.xFactor, 1e-2) << c.offset;
        EXPECT_NEAR(place.position.y, view.height * 0.5047f * c.yFactor, 1e-2) << c.offset;
        EXPECT_EQ(place.partsOpacity, c.opacity) << c.offset;
    }
    EXPECT_NEAR(CarouselPlace::at(view, -view.width).position.x, view.width * 0.5025f * 1.546f, 0.1f);
    EXPECT_NEAR(CarouselPlace::at(view, -view.width).position.y, view.height * 0.5047f * 0.793f, 0.1f);
}

}  // namespace
