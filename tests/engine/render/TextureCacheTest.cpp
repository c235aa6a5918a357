// The texture cache: shared textures, failures logged once, background loads that complete on
// the main thread. Suites start with "TextureCache" (they run under ThreadSanitizer).

#include "engine/render/TextureCache.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "engine/base/ImageHeader.h"
#include "engine/base/MainQueue.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture.h"
#include "engine/scene/Sprite.h"
#include "tests/engine/render/RenderFixture.h"

namespace {

using engine::Color4B;
using engine::MainQueue;
using engine::Texture;
using engine::TextureCache;
using namespace std::chrono_literals;

// Drives the texture cache through direct and background loads of image files, and judges it by
// pointer identity, counters, log lines and drawn pixels. A background load goes through three
// steps: addImageAsync asks for it, waitForAsyncDecodes waits for the worker's part, and a drain
// of the main queue, called directly or by a frame, stores the texture and runs the callbacks.
// Checks placed between the wait and the drain prove that nothing shows up early. The cache, the
// main queue, the director and the sprite frame cache are singletons, so a test must finish or
// drop what it started while the locals its callbacks write to are still alive.
constexpr Color4B kRed{255, 0, 0, 255};

class TextureCacheTest : public rendertest::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        MainQueue::i().drain();  // nothing of an earlier test may run here
    }
    // Hands the director the address of a member, not of a local, because the renderer must still
    // exist when the test uses the engine after this call returns.
    void useNullRenderer() { engine::Director::i().setRenderer(&null_); }
    engine::NullRenderer null_;
};

// The same file is asked for by relative path, by full path, by key and through two sprites, and
// each must yield the one pointer. The final count of 2 stands for red.png and map_0, so no
// spelling of the path added an entry of its own.
TEST_F(TextureCacheTest, SharesOneTexturePerFileAndKnowsItsSizeHeadless) {
    useNullRenderer();
    writePng("img/red.png", 30, 20, kRed);
    writePng("img/Track/map_0", 16, 16, kRed);  // tiles are named without an extension
    TextureCache& cache = TextureCache::i();
    Texture* first = cache.addImage("img/red.png");
    ASSERT_TRUE(first);
    EXPECT_EQ(cache.addImage("img/red.png"), first);
    EXPECT_EQ(cache.addImage(dir_.file("img/red.png")), first) << "the full path is the same file";
    EXPECT_EQ(cache.getTextureForKey("img/red.png"), first);
    EXPECT_EQ(first->getPixelsWide(), 30);
    EXPECT_EQ(first->getPixelsHigh(), 20);
    EXPECT_EQ(first->getContentSize(), engine::Size(30, 20));
    Texture* tile = cache.addImage("img/Track/map_0");
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->getPixelsWide(), 16);

    engine::Sprite* a = engine::Sprite::create("img/red.png");
    engine::Sprite* b = engine::Sprite::create("img/red.png");
    EXPECT_EQ(a->getTexture(), first);
    EXPECT_EQ(b->getTexture(), first);
    EXPECT_EQ(a->getContentSize(), engine::Size(30, 20)) << "sizes are known without drawing";
    EXPECT_EQ(cache.getTextureCount(), 2u);
}

// Each file is requested six times, by create and setTexture in three rounds, and then drawn for
// three frames. The cache must log the failure on the first request and stay silent on the others,
// while the sprites remain usable with no texture and an empty size.
TEST_F(TextureCacheTest, MissingOrCorruptImageLogsOneLineAndDrawsNothing) {
    ASSERT_TRUE(dir_.write("img/broken.png", "not a picture at all"));
    // One pixel over the limit. The expected message below spells out 2049, so a change of
    // kMaxImageSide must change that text too.
    writePng("img/wide.png", static_cast<int>(engine::kMaxImageSide) + 1, 2, kRed);  // valid, too wide
    // A JPEG's header declaring 8 x 8, then a drawing of 4000 x 4000 that a decoder guessing the
    // format by content would draw.
    ASSERT_TRUE(dir_.write("img/drawing.jpg",
                           std::string("\xFF\xD8\xFF\xC0\x00\x11\x08\x00\x08\x00\x08\x03", 12) +
                               std::string(9, '\0') +
                               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4000\" height=\"4000\">"
                               "<rect width=\"4000\" height=\"4000\" fill=\"red\"/></svg>"));
    struct Case {
        const char* file;
        const char* line;
    };
    const Case cases[] = {
        {"img/missing.png", "[EE] TextureCache: image file \"img/missing.png\" not found"},
        {"img/broken.png",
         "[EE] TextureCache: cannot decode image file \"img/broken.png\": the file has no PNG"},
        {"img/wide.png",
         "[EE] TextureCache: cannot decode image file \"img/wide.png\": the file declares 2049 x 2"},
    };
    for (const Case& c : cases) {
        // Starts each case with an empty log, so that the counts below belong to this file alone.
        log().clear();
        engine::Sprite* sprite = nullptr;
        for (int i = 0; i < 3; ++i) {
            sprite = engine::Sprite::create(c.file);
            ASSERT_TRUE(sprite) << "a sprite even without its image";
            sprite->setPosition(100, 100);
            scene()->addChild(sprite);
            sprite->setTexture(c.file);  // asked again, as a timeline would
        }
        frame(3);
        EXPECT_EQ(sprite->getTexture(), nullptr);
        EXPECT_EQ(sprite->getContentSize(), engine::Size());
        EXPECT_EQ(log().count(c.line), 1) << c.file;
        // Counts errors of whatever wording: together with the check above it shows that the
        // expected line is the only error, not just one among several.
        EXPECT_EQ(log().count("[EE]"), 1) << c.file;
        // The sprites of earlier cases are still in the scene, but they have no texture either, so
        // the total stays at zero.
        EXPECT_EQ(renderer_->getStats().quads, 0u);
    }
}

// A failure is logged once but is not final: the next request looks at the disk again. The single
// log line comes from the first request, and the successful load adds none.
TEST_F(TextureCacheTest, AFileThatAppearsLaterLoads) {
    EXPECT_EQ(TextureCache::i().addImage("img/late.png"), nullptr);
    writePng("img/late.png", 4, 4, kRed);
    EXPECT_NE(TextureCache::i().addImage("img/late.png"), nullptr);
    EXPECT_EQ(log().count("late.png"), 1);
}

TEST_F(TextureCacheTest, RemovingFromTheCacheLeavesSpritesTheirTexture) {
    writePng("img/red.png", 40, 40, kRed);
    engine::Sprite* sprite = engine::Sprite::create("img/red.png");
    sprite->setPosition(100, 100);
    scene()->addChild(sprite);
    TextureCache::i().removeTextureForKey("img/red.png");
    EXPECT_EQ(TextureCache::i().getTextureForKey("img/red.png"), nullptr);
    // Releases whatever the autorelease pool still holds, so that the sprite's own reference is
    // what keeps the texture alive for the frame below.
    engine::AutoreleasePool::i().drain();
    frame();
    EXPECT_TRUE(rendertest::near(at(100, 100), kRed));
    Texture* fresh = TextureCache::i().addImage("img/red.png");
    // Comparing the pointers is meaningful because the sprite still holds the old texture, so the
    // new one cannot have been given the same address.
    EXPECT_NE(fresh, sprite->getTexture()) << "a new load after removal";
    TextureCache::i().removeAllTextures();
    EXPECT_EQ(TextureCache::i().getTextureCount(), 0u);
}

TEST_F(TextureCacheTest, AsyncLoadCompletesOnTheMainThreadWhenTheQueueDrains) {
    writePng("img/Track/map_7", 32, 32, kRed);
    const std::thread::id mainThread = std::this_thread::get_id();
    int calls = 0;
    Texture* got[2] = {nullptr, nullptr};
    std::thread::id ranOn;
    // Makes one callback per slot. The slot is captured by value because this lambda's parameter
    // is gone once it returns, while the results are captured by reference and live until the test
    // ends.
    auto callback = [&](int slot) {
        return [&, slot](Texture* t) {
            got[slot] = t;
            ranOn = std::this_thread::get_id();
            ++calls;
        };
    };
    TextureCache::i().addImageAsync("img/Track/map_7", callback(0));
    TextureCache::i().addImageAsync("img/Track/map_7", callback(1));  // shares the decode
    // Pending loads are counted by file, not by request: two requests for map_7 make one.
    EXPECT_EQ(TextureCache::i().getPendingAsyncCount(), 1u);
    ASSERT_TRUE(TextureCache::i().waitForAsyncDecodes(10s));
    EXPECT_EQ(calls, 0) << "nothing runs before the main queue drains";
    EXPECT_EQ(TextureCache::i().getTextureForKey("img/Track/map_7"), nullptr);
    // One queued task serves both requests, so the drain reports 1 while the callbacks count 2.
    EXPECT_EQ(MainQueue::i().drain(), 1);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(ranOn, mainThread);
    ASSERT_TRUE(got[0]);
    EXPECT_EQ(got[0], got[1]);
    EXPECT_EQ(got[0]->getPixelsWide(), 32);
    EXPECT_EQ(TextureCache::i().getTextureForKey("img/Track/map_7"), got[0]);
    EXPECT_EQ(TextureCache::i().getPendingAsyncCount(), 0u);

    // A cached file still answers through the queue, never inside the call.
    Texture* again = nullptr;
    TextureCache::i().addImageAsync("img/Track/map_7", [&](Texture* t) { again = t; });
    EXPECT_EQ(again, nullptr);
    MainQueue::i().drain();
    EXPECT_EQ(again, got[0]);
}

// Every request gets its callback, failed ones included: the garbage file and the absent one
// answer with a null texture, and each logs its error once, as a direct load does.
TEST_F(TextureCacheTest, AsyncLoadsThroughTheDirectorFrame) {
    writePng("img/Track/map_1", 8, 8, kRed);
    writePng("img/Track/map_2", 8, 8, kRed);
    ASSERT_TRUE(dir_.write("img/Track/map_3", "garbage"));
    std::vector<std::string> done;
    for (const char* file : {"img/Track/map_1", "img/Track/map_2", "img/Track/map_3", "img/Track/map_4"}) {
        TextureCache::i().addImageAsync(
            file, [&done, file](Texture* t) { done.push_back(std::string(file) + (t ? " ok" : " none")); });
    }
    ASSERT_TRUE(TextureCache::i().waitForAsyncDecodes(10s));
    frame();  // the frame drains the main queue
    // Sorted so that the check does not depend on the order in which the loads complete.
    std::sort(done.begin(), done.end());
    EXPECT_EQ(done, (std::vector<std::string>{"img/Track/map_1 ok", "img/Track/map_2 ok",
                                              "img/Track/map_3 none", "img/Track/map_4 none"}));
    EXPECT_EQ(log().count("[EE] TextureCache: cannot decode image file \"img/Track/map_3\""), 1);
    EXPECT_EQ(log().count("[EE] TextureCache: image file \"img/Track/map_4\" not found"), 1);
}

TEST_F(TextureCacheTest, LoadsInFlightOutliveRemovalAndYieldToASynchronousLoad) {
    for (const char* file : {"img/Track/map_8", "img/Track/map_9", "img/Track/map_10"})
        writePng(file, 8, 8, kRed);
    TextureCache& cache = TextureCache::i();
    Texture* got[3] = {nullptr, nullptr, nullptr};
    cache.addImageAsync("img/Track/map_8", [&](Texture* t) { got[0] = t; });
    cache.addImageAsync("img/Track/map_9", [&](Texture* t) { got[1] = t; });
    // Whether the worker has already decoded map_8 makes no difference here: its result cannot
    // enter the cache before the drain. So the cache holds just this texture, and both background
    // loads still count as pending.
    Texture* sync = cache.addImage("img/Track/map_8");  // while its background load runs
    ASSERT_TRUE(sync);
    EXPECT_EQ(cache.getTextureCount(), 1u);
    EXPECT_EQ(cache.getPendingAsyncCount(), 2u);
    ASSERT_TRUE(cache.waitForAsyncDecodes(10s));
    MainQueue::i().drain();
    // The background result for map_8 arrives second and must not replace the entry, or holders of
    // the first texture would no longer share it with later callers. Its callback receives the
    // cached texture instead.
    EXPECT_EQ(got[0], sync) << "the texture loaded first stays the file's texture";
    ASSERT_TRUE(got[1]);
    EXPECT_EQ(cache.getTextureForKey("img/Track/map_9"), got[1]);
    EXPECT_EQ(cache.getTextureCount(), 2u);
    EXPECT_EQ(cache.getPendingAsyncCount(), 0u);

    cache.addImageAsync("img/Track/map_10", [&](Texture* t) { got[2] = t; });
    // From here on the cache no longer keeps the earlier textures alive, and the test holds only
    // plain pointers to them, so the rest looks at got[2] alone.
    cache.removeAllTextures();  // the load in flight goes on
    EXPECT_EQ(cache.getTextureCount(), 0u);
    EXPECT_EQ(cache.getTextureForKey("img/Track/map_8"), nullptr);
    ASSERT_TRUE(cache.waitForAsyncDecodes(10s));
    MainQueue::i().drain();
    ASSERT_TRUE(got[2]);
    EXPECT_EQ(cache.getTextureForKey("img/Track/map_10"), got[2]) << "cached when it arrives";
    cache.removeTexture(got[2]);
    EXPECT_EQ(cache.getTextureCount(), 0u);
    EXPECT_EQ(cache.getTextureForKey("img/Track/map_10"), nullptr);
}

// A 256-colour file is read once: its removed texture is made again of the kept 8-bit pixels,
// in the background or not, with the same pixels. A file of full colour keeps nothing.
TEST_F(TextureCacheTest, KeptCompactPixelsMakeARemovedTextureAgainWithoutADecode) {
    // copy_file does not create missing folders, and nothing has been written under img/Track yet.
    std::filesystem::create_directories(dir_.file("img/Track"));
    std::filesystem::copy_file(FROSTVALE_RES_DIR "/img/Track/course0/map_1", dir_.file("img/Track/map_11"));
    writePng("img/Track/map_12", 8, 8, kRed);
    TextureCache& cache = TextureCache::i();
    // Runs one background load to its end and returns a counted reference, so the texture outlives
    // its removal from the cache. The callback may write to a local because the drain runs it
    // before this lambda returns.
    auto load = [&cache](const char* file) {
        Texture* texture = nullptr;
        cache.addImageAsync(
            file, [&texture](Texture* t) { texture = t; }, TextureCache::Keep::Compact);
        EXPECT_TRUE(cache.waitForAsyncDecodes(10s));
        MainQueue::i().drain();
        return engine::RefPtr<Texture>(texture);
    };
    auto samePixels = [](const Texture* a, const Texture* b) {
        const SDL_Surface *p = a->getSurface(), *q = b->getSurface();
        for (int y = 0; y < p->h; ++y) {
            // Rows are compared one at a time over 4 bytes per pixel, because the pitch may be
            // larger than the row and the padding is not part of the picture. A row 8 pixels wide
            // compares 32 bytes.
            if (std::memcmp(static_cast<const Uint8*>(p->pixels) + y * p->pitch,
                            static_cast<const Uint8*>(q->pixels) + y * q->pitch,
                            4 * static_cast<size_t>(p->w)))
                return false;
        }
        return p->w == q->w && p->h == q->h;
    };
    // The decode counter is read as a difference from here, so its starting value does not matter.
    const size_t before = cache.getDecodeCount();
    engine::RefPtr<Texture> first = load("img/Track/map_11");
    ASSERT_TRUE(first && load("img/Track/map_12"));
    EXPECT_EQ(cache.getDecodeCount() - before, 2u);
    EXPECT_EQ(cache.getCompactImageCount(), 1u) << "only the 256-colour file keeps its pixels";

    // Drops the texture but not the kept pixels. The reference in first keeps the old object
    // alive, which makes the pointer comparison below reliable.
    cache.removeTexture(first.get());
    engine::RefPtr<Texture> again = load("img/Track/map_11");
    ASSERT_TRUE(again);
    EXPECT_NE(again, first);
    cache.removeTexture(again.get());
    // A direct load uses the kept pixels too, although it does not ask for them to be kept.
    engine::RefPtr<Texture> sync(cache.addImage("img/Track/map_11"));
    ASSERT_TRUE(sync);
    EXPECT_EQ(cache.getDecodeCount() - before, 2u) << "made of the kept pixels, not of the file";
    EXPECT_TRUE(samePixels(first.get(), again.get()));
    EXPECT_TRUE(samePixels(first.get(), sync.get()));

    cache.removeAllTextures();
    EXPECT_EQ(cache.getCompactImageCount(), 0u);
    ASSERT_TRUE(load("img/Track/map_11"));
    EXPECT_EQ(cache.getDecodeCount() - before, 3u) << "the purge dropped the kept pixels";
}

// The pixels of a dropped texture go back to the loader to be freed; they must be freed once.
TEST_F(TextureCacheTest, ThePixelsOfADroppedTextureAreFreedOnce) {
    writePng("img/Track/map_6", 8, 8, kRed);
    TextureCache& cache = TextureCache::i();
    // Both ways of loading are covered. The first pass removes its texture at the end, so the
    // second has to load the file anew.
    for (bool background : {true, false}) {
        Texture* texture = nullptr;
        if (background) {
            cache.addImageAsync("img/Track/map_6", [&](Texture* t) { texture = t; });
            ASSERT_TRUE(cache.waitForAsyncDecodes(10s));
            MainQueue::i().drain();
        } else {
            texture = cache.addImage("img/Track/map_6");
        }
        ASSERT_TRUE(texture);
        SDL_Surface* pixels = texture->getSurface();
        ++pixels->refcount;            // ours: freeing the texture's now only drops its count
        cache.removeTexture(texture);  // the cache held the last reference
        // The loader frees the surface, so the count may be read only after waiting for it. It
        // goes from 1 to 2 with our reference and back to 1; a free that never came would leave 2,
        // and a second one would release the surface under us.
        ASSERT_TRUE(cache.waitForAsyncDecodes(10s));
        EXPECT_EQ(pixels->refcount, 1) << (background ? "background" : "synchronous") << " load";
        SDL_FreeSurface(pixels);
    }
}

TEST_F(TextureCacheTest, ResetDropsLoadsInFlight) {
    writePng("img/Track/map_5", 8, 8, kRed);
    std::atomic<int> calls{0};
    TextureCache::i().addImageAsync("img/Track/map_5", [&](Texture*) { ++calls; });
    // A missing file, so that the reset is also tried on a load that would end in failure.
    TextureCache::i().addImageAsync("img/none.png", [&](Texture*) { ++calls; });
    TextureCache::resetForTests();  // waits for the worker to stop
    // Would run a completion that had been queued before the reset, so a callback that survived
    // shows up in the count here.
    MainQueue::i().drain();
    EXPECT_EQ(calls.load(), 0);
    EXPECT_EQ(TextureCache::i().getTextureCount(), 0u);
}

TEST_F(TextureCacheTest, SpriteFramesNameRectanglesOfATexture) {
    // The left half, x from 0 to 31, is red and the right half green, so a drawn colour tells
    // which rectangle was used.
    writePng("img/sheet.png", 64, 32, [](int x, int) { return x < 32 ? kRed : Color4B{0, 255, 0, 255}; });
    Texture* sheet = TextureCache::i().addImage("img/sheet.png");
    ASSERT_TRUE(sheet);
    engine::SpriteFrameCache& frames = engine::SpriteFrameCache::i();
    frames.addSpriteFrame(engine::SpriteFrame::create(sheet, engine::Rect(0, 0, 32, 32)), "red");
    // Starting at x = 32, a width of 64 would reach 96 on a texture 64 wide, so the frame is cut
    // to the 32 columns that exist.
    frames.addSpriteFrame(engine::SpriteFrame::create(sheet, engine::Rect(32, 0, 64, 32)),
                          "green");  // clamped
    EXPECT_EQ(frames.getSpriteFrameByName("green")->getRect(), engine::Rect(32, 0, 32, 32));
    engine::Sprite* green = engine::Sprite::createWithSpriteFrameName("green");
    green->setPosition(200, 200);
    scene()->addChild(green);
    EXPECT_EQ(green->getContentSize(), engine::Size(32, 32));
    frame();
    // Green proves that the frame's offset is applied: drawing from the texture's left edge would
    // give red.
    EXPECT_TRUE(rendertest::near(at(200, 200), Color4B{0, 255, 0, 255}));

    engine::Sprite* unknown = engine::Sprite::createWithSpriteFrameName("blue");
    EXPECT_EQ(unknown->getTexture(), nullptr);
    EXPECT_EQ(log().count("[EE] Sprite: no sprite frame named \"blue\""), 1);

    // Both frames were cut from this sheet, so removing by texture empties the frame cache.
    frames.removeSpriteFramesFromTexture(sheet);
    EXPECT_EQ(frames.getSpriteFrameCount(), 0u);
    frames.addSpriteFrame(engine::SpriteFrame::create(sheet), "all");
    frames.removeSpriteFrames();
    EXPECT_EQ(frames.getSpriteFrameByName("all"), nullptr);
}

}  // namespace
