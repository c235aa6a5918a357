// Pictures drawn by the real renderer on an offscreen surface, checked pixel by pixel.

#include "engine/render/SdlRenderer.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "engine/layout/LayoutLoader.h"
#include "engine/render/Texture.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "tests/engine/render/RenderFixture.h"

namespace {

using engine::Color4B;
using engine::Rect;
using engine::Vec2;
using rendertest::near;
using rendertest::str;

// Renders small scenes into an offscreen surface and reads the pixels back. A typical test writes
// PNG fixtures, hangs nodes under scene(), calls frame() to draw, and only then probes the picture
// with at(), which takes design coordinates with y up and maps them to the half-size frame.
// Renderer statistics, texture upload counts and the captured log cover what a picture cannot
// show, such as batching and reported errors. The renderer is held by the fixture and merely
// pointed to by the Director, so tests that swap renderers redirect the Director before destroying
// one.
constexpr Color4B kBlue{0, 0, 255, 255};
constexpr Color4B kRed{255, 0, 0, 255};
constexpr Color4B kGreen{0, 255, 0, 255};
constexpr Color4B kWhite{255, 255, 255, 255};
constexpr Color4B kYellow{255, 255, 0, 255};
// Equal to the clear colour the fixture sets, so it also stands for a pixel nothing was drawn on.
constexpr Color4B kBlack{0, 0, 0, 255};

class SdlRendererTest : public rendertest::RenderFixture {
protected:
    // The position is in scene space, and the first call also starts the scene, since scene()
    // creates it on demand. Tests write the PNG before calling this.
    engine::Sprite* addSprite(const std::string& file, Vec2 pos) {
        engine::Sprite* sprite = engine::Sprite::create(file);
        sprite->setPosition(pos);
        scene()->addChild(sprite);
        return sprite;
    }
};

constexpr const char* kFixtureLayout = R"(<layout>
  <node class="Node" name="root" size="960,640">
    <node class="ColorLayer" name="bg" fill="0,0,255" size="960,640"/>
    <node class="Sprite" name="sprRed" image="img/red.png" pos="100,100"/>
    <node class="Sprite" name="sprBar" image="img/bar.png" pos="300,300" rotation="90"/>
    <node class="Sprite" name="sprGhost" image="img/white.png" pos="500,100" opacity="128"/>
    <node class="Label" name="txtName" text="Игрок" fontSize="48" pos="760,520" textColor="#ffffff"/>
    <node class="Layout" name="panel" pos="600,200" anchor="0,0" size="100,100" clip="true">
      <node class="Sprite" name="sprBig" image="img/yellow.png" pos="50,50"/>
    </node>
  </node>
</layout>
)";

TEST_F(SdlRendererTest, FixtureLayoutPicture) {
    writePng("img/red.png", 40, 40, kRed);
    writePng("img/bar.png", 200, 20, kGreen);
    writePng("img/white.png", 80, 80, kWhite);
    writePng("img/yellow.png", 300, 300, kYellow);
    ASSERT_TRUE(dir_.write("csd/fixture.csb", kFixtureLayout));
    engine::Node* root = engine::LayoutLoader::i().createNode("csd/fixture.csb");
    ASSERT_TRUE(root);
    scene()->addChild(root);
    frame();

    struct Probe {
        const char* what;
        float x, y;
        Color4B expected;
    };
    // The red square spans 80..120, so (83, 117) is just inside its top-left corner and 126 is
    // just past its right side. White at opacity 128 over blue gives 255 x 128 / 255 = 128 in red
    // and green, while blue stays 255.
    const Probe probes[] = {
        {"background", 20, 620, kBlue},
        {"sprite centre", 100, 100, kRed},
        {"sprite corner inside", 83, 117, kRed},
        {"right of the sprite", 126, 100, kBlue},
        {"rotated bar, top end", 300, 385, kGreen},
        {"rotated bar, bottom end", 300, 215, kGreen},
        {"where the bar lay unrotated", 380, 300, kBlue},
        {"translucent white over blue", 500, 100, Color4B{128, 128, 255, 255}},
        {"clipped child inside the panel", 650, 250, kYellow},
        {"clipped child left of the panel", 570, 250, kBlue},
        {"clipped child above the panel", 650, 330, kBlue},
    };
    for (const Probe& p : probes) {
        Color4B got = at(p.x, p.y);
        EXPECT_TRUE(near(got, p.expected)) << p.what << ": " << str(got) << " expected " << str(p.expected);
    }
    engine::Node* label = root->findDescendant("txtName");
    ASSERT_TRUE(label);
    // The box is in the parent's space; it can be used as design coordinates because root adds no
    // offset or scale.
    Rect box = label->getBoundingBox();
    EXPECT_GT(box.size.width, 60);
    EXPECT_GT(countNot(kBlue, box), 20) << "the Cyrillic label left no glyph pixels";
    // A strip 50 units wide that ends 10 units left of the box must be pure background, so the
    // text does not spill out of its measured place.
    EXPECT_EQ(countNot(kBlue, Rect(box.minX() - 60, box.minY(), 50, box.size.height)), 0);
    EXPECT_FALSE(log().contains("[EE]"));
}

TEST_F(SdlRendererTest, DesignSpaceIsYUpAndFollowsTheFrameAspect) {
    // A 2:1 frame: the fixed height of 640 spans it, so 1280 design units are visible.
    TearDown();
    // The bench built by SetUp had to go first; this one is released by the regular TearDown.
    setUpWith(engine::Size(640, 320));
    EXPECT_FLOAT_EQ(engine::Director::i().getVisibleSize().width, 1280);
    writePng("img/red.png", 40, 40, kRed);
    engine::Sprite* corner = addSprite("img/red.png", Vec2(0, 0));
    corner->setAnchorPoint(Vec2(0, 0));
    engine::Sprite* far = addSprite("img/red.png", Vec2(1280, 640));
    far->setAnchorPoint(Vec2(1, 1));
    frame();
    auto px = [&](int x, int y) { return renderer_->readPixel(x, y).value_or(Color4B{}); };
    // Raw frame pixels count y downwards. At scale 0.5 the 40-unit square is 20 pixels wide, so
    // this corner fills rows 300..319 and columns 0..19.
    EXPECT_TRUE(near(px(2, 317), kRed)) << "design (0,0) is the bottom-left pixel";
    EXPECT_TRUE(near(px(2, 2), kBlack));
    EXPECT_TRUE(near(px(637, 2), kRed)) << "design (1280,640) is the top-right pixel";
    EXPECT_TRUE(near(px(637, 317), kBlack));
}

TEST_F(SdlRendererTest, TextureRectsAndFlipsPickTheRightPixels) {
    // Four quadrants: red top-left, green top-right, blue bottom-left, white bottom-right.
    writePng("img/quads.png", 64, 64, [](int x, int y) {
        // Image rows run downwards, so y below 32 is the top half.
        if (y < 32) return x < 32 ? kRed : kGreen;
        return x < 32 ? kBlue : kWhite;
    });
    struct Case {
        Rect rect;
        bool flipX, flipY;
        Color4B left, right;  // colours near the left and right edge, upper half of the sprite
    };
    const Case cases[] = {
        {Rect(0, 0, 64, 64), false, false, kRed, kGreen},
        {Rect(0, 0, 64, 64), true, false, kGreen, kRed},
        {Rect(0, 0, 64, 64), false, true, kBlue, kWhite},
        {Rect(32, 32, 32, 32), false, false, kWhite, kWhite},
        {Rect(0, 0, 32, 64), false, false, kRed, kRed},
    };
    for (const Case& c : cases) {
        // The previous case's sprite would otherwise still be drawn and could show around a
        // smaller one.
        scene()->removeAllChildren();
        engine::Sprite* sprite = addSprite("img/quads.png", Vec2(480, 320));
        // The rect is in texture pixels with y down: (32, 32, 32, 32) selects the white
        // bottom-right quadrant.
        sprite->setTextureRect(c.rect);
        sprite->setFlippedX(c.flipX);
        sprite->setFlippedY(c.flipY);
        sprite->setScale(4);  // content is the rect's size; scaled up to be easy to hit
        frame();
        // Half of the drawn size, width x 4 / 2: a 64-pixel rect reaches 128 units from the
        // centre, a 32-pixel one 64.
        float hw = c.rect.size.width * 2, hh = c.rect.size.height * 2;
        // Eight units inside the edges is two texels at scale 4, far enough in to avoid filtering
        // at the border.
        EXPECT_TRUE(near(at(480 - hw + 8, 320 + hh - 8), c.left))
            << c.rect.origin.x << " flip " << c.flipX << c.flipY;
        EXPECT_TRUE(near(at(480 + hw - 8, 320 + hh - 8), c.right))
            << c.rect.origin.x << " flip " << c.flipX << c.flipY;
        EXPECT_TRUE(near(at(480 + hw + 8, 320), kBlack)) << "the sprite ends at its content size";
    }
}

TEST_F(SdlRendererTest, TintAndOpacityCascade) {
    writePng("img/white.png", 40, 40, kWhite);
    // The layer's own colour is black; if colour cascaded to children, the red sprite under it
    // would come out black.
    engine::ColorLayer* layer = engine::ColorLayer::create(Color4B{0, 0, 0, 255}, 960, 640);
    scene()->addChild(layer);
    engine::Sprite* tinted = engine::Sprite::create("img/white.png");
    tinted->setPosition(Vec2(100, 100));
    tinted->setColor(engine::Color3B{255, 0, 0});
    layer->addChild(tinted);
    engine::Node* fading = engine::Node::create();
    // The child keeps its own full opacity, so the half-strength grey can only come from this
    // parent.
    fading->setOpacity(128);
    scene()->addChild(fading);
    engine::Sprite* child = engine::Sprite::create("img/white.png");
    child->setPosition(Vec2(300, 100));
    fading->addChild(child);
    frame();
    EXPECT_TRUE(near(at(100, 100), kRed)) << str(at(100, 100));
    EXPECT_TRUE(near(at(300, 100), Color4B{128, 128, 128, 255})) << str(at(300, 100));
}

TEST_F(SdlRendererTest, BatchesRunsOfOneTexture) {
    writePng("img/a.png", 8, 8, kRed);
    writePng("img/b.png", 8, 8, kGreen);
    // a a a b b [colour] a : four batches, seven quads.
    for (const char* file : {"img/a.png", "img/a.png", "img/a.png", "img/b.png", "img/b.png"})
        addSprite(file, Vec2(50, 50));
    // A quad without the texture ends the run, so the last a cannot join the first three.
    scene()->addChild(engine::ColorLayer::create(Color4B{0, 0, 255, 100}, 10, 10));
    addSprite("img/a.png", Vec2(60, 60));
    frame(2);
    // Two frames were drawn, yet the count is 7 and not 14: the statistics cover a single frame.
    // The upload count below spans both.
    EXPECT_EQ(renderer_->getStats().quads, 7u);
    EXPECT_EQ(renderer_->getStats().batches, 4u);
    EXPECT_EQ(engine::TextureCache::i().getTextureForKey("img/a.png")->getUploadCount(), 1u)
        << "uploaded once";
}

// Clips nest by intersection; a clip that leaves nothing skips its quads entirely.
class ClipNode : public engine::Node {
public:
    // Handed to the renderer as it is, without the node's transform, so it is given in design
    // coordinates.
    Rect clip;
    static ClipNode* create(Rect r) {
        auto* node = engine::createAutoreleased<ClipNode>();
        node->clip = r;
        return node;
    }
    // The clip is pushed before the subtree is drawn and popped after it. Without the matching
    // pop, a sibling visited next would be cut by this node's rectangle too.
    void visit(engine::Renderer& renderer, const engine::AffineTransform& parentToWorld) override {
        renderer.pushClip(clip);
        Node::visit(renderer, parentToWorld);
        renderer.popClip();
    }
};

TEST_F(SdlRendererTest, NestedClipsIntersect) {
    writePng("img/white.png", 400, 400, kWhite);
    ClipNode* outer = ClipNode::create(Rect(100, 100, 200, 200));
    ClipNode* inner = ClipNode::create(Rect(200, 200, 200, 200));  // overlap: 200..300 both ways
    scene()->addChild(outer);
    outer->addChild(inner);
    engine::Sprite* sprite = engine::Sprite::create("img/white.png");
    // The sprite spans 50..450 both ways, so the black probes at 150 and 350 are the work of the
    // clips and not of its edges.
    sprite->setPosition(Vec2(250, 250));
    inner->addChild(sprite);
    ClipNode* apart = ClipNode::create(Rect(700, 100, 50, 50));
    outer->addChild(apart);  // inside outer but disjoint from it: nothing survives
    engine::Sprite* hidden = engine::Sprite::create("img/white.png");
    // This point lies inside the innermost rectangle, so the sprite would show if a nested clip
    // replaced the outer one instead of intersecting it.
    hidden->setPosition(Vec2(720, 120));
    apart->addChild(hidden);
    frame();
    EXPECT_TRUE(near(at(250, 250), kWhite));
    EXPECT_TRUE(near(at(150, 150), kBlack)) << "outside the inner clip";
    EXPECT_TRUE(near(at(350, 350), kBlack)) << "outside the outer clip";
    EXPECT_TRUE(near(at(720, 120), kBlack)) << "disjoint nested clip";
    // Only the hidden sprite's quad is dropped; the visible one is cut but still drawn.
    EXPECT_EQ(renderer_->getStats().skipped, 1u);
    EXPECT_TRUE(near(at(450, 450), kBlack));
}

TEST_F(SdlRendererTest, ScreenshotWritesThePicture) {
    scene()->addChild(engine::ColorLayer::create(kGreen, 960, 640));
    frame();
    std::string shot = dir_.file("shot.png");
    ASSERT_TRUE(renderer_->saveScreenshot(shot));
    SDL_Surface* loaded = IMG_Load(shot.c_str());
    ASSERT_TRUE(loaded);
    // The file has the frame's size, 480 x 320, not the design's.
    EXPECT_EQ(loaded->w, kFrameW);
    EXPECT_EQ(loaded->h, kFrameH);
    // Converting to RGBA32 fixes the byte order as r, g, b, a, whatever format the loader chose.
    // The probe then steps 10 rows by pitch and 10 pixels of 4 bytes.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    auto* p = static_cast<Uint8*>(rgba->pixels) + 10 * rgba->pitch + 4 * 10;
    EXPECT_TRUE(near(Color4B{p[0], p[1], p[2], p[3]}, kGreen));
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(loaded);

    // A missing folder is not created: the call fails and leaves exactly one error line.
    EXPECT_FALSE(renderer_->saveScreenshot(dir_.file("no/such/folder/shot.png")));
    EXPECT_EQ(log().count("[EE] Can't write " + dir_.file("no/such/folder/shot.png") + ": No such file"), 1);
}

// A full disk, as a child process that may write no more than 100 bytes into any file: the
// picture is reported as failed, not written, and no file is left.
TEST_F(SdlRendererTest, AScreenshotOnAFullDiskFailsAndLeavesNoFile) {
    scene()->addChild(engine::ColorLayer::create(kGreen, 960, 640));
    frame();
    const std::string shot = dir_.file("full.png");
    // The size limit is set in a child because it applies to a whole process and would hit the
    // test program's own output. The frame is drawn before the fork, so the child only has to save
    // it.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG instead
        const rlimit limit{100, 100};
        setrlimit(RLIMIT_FSIZE, &limit);
        // Leaves without running exit handlers or flushing buffers inherited from the parent,
        // which would otherwise act twice. Exit code 1 means the save was reported as failed.
        _exit(renderer_->saveScreenshot(shot) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Separates a normal exit from death by a signal, for which the exit code would mean nothing.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << "a picture that did not fit was reported written";
    EXPECT_FALSE(std::filesystem::exists(shot));
}

TEST_F(SdlRendererTest, TexturesOutliveRenderersAndMoveBetweenThem) {
    writePng("img/red.png", 40, 40, kRed);
    engine::Sprite* sprite = addSprite("img/red.png", Vec2(100, 100));
    frame();
    ASSERT_TRUE(near(at(100, 100), kRed));
    engine::Texture* texture = sprite->getTexture();
    EXPECT_NE(texture->getNativeHandle(), nullptr);

    // The first renderer goes; its upload goes with it, the texture stays.
    engine::Director::i().setRenderer(nullptr);
    // The Director was cleared first because it keeps only a plain pointer to the renderer.
    renderer_.reset();
    EXPECT_EQ(texture->getNativeHandle(), nullptr);
    renderer_ = engine::SdlRenderer::createOffscreen(kFrameW, kFrameH);
    engine::Director::i().setRenderer(renderer_.get());
    frame();
    EXPECT_TRUE(near(at(100, 100), kRed));
    // One upload for each renderer so far; the pixels came from the surviving texture object, not
    // from a reload of the sprite.
    EXPECT_EQ(texture->getUploadCount(), 2u);

    // Two renderers alive: drawing with the other moves the upload over.
    auto second = engine::SdlRenderer::createOffscreen(kFrameW, kFrameH);
    engine::Director::i().setRenderer(second.get());
    frame();
    // Design (100, 100) at scale 0.5 is x 50 and, counted from the top, y 320 - 50 = 270.
    EXPECT_TRUE(near(second->readPixel(50, 270).value_or(Color4B{}), kRed));
    EXPECT_EQ(texture->getUploadCount(), 3u);
    // The Director has to let go of second before it is destroyed at the end of the test.
    engine::Director::i().setRenderer(renderer_.get());

    // The texture going first (while its renderer lives) frees its upload with it.
    scene()->removeAllChildren();
    // The sprite has left the scene; emptying the cache and then the pool drops the remaining
    // references, so the texture pointer must not be used from here on.
    engine::TextureCache::i().removeAllTextures();
    engine::AutoreleasePool::i().drain();
    frame();
    second.reset();
}

TEST_F(SdlRendererTest, OffscreenRejectsBadSizes) {
    // One bad dimension is enough for a null result, and the log names both.
    EXPECT_EQ(engine::SdlRenderer::createOffscreen(0, 10), nullptr);
    EXPECT_EQ(log().count("[EE] SdlRenderer: offscreen size 0x10 is not positive"), 1);
}

}  // namespace
