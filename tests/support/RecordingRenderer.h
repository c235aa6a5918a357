#pragma once
// A Renderer that draws nothing and records what it was given, for tests that check what a
// frame draws (order, textures, opacity) without pixels. Clips are recorded as events.
//
//   testsupport::RecordingRenderer renderer;
//   engine::Director::i().setRenderer(&renderer);
//   run.runFrames(1);
//   EXPECT_EQ(renderer.quads.size(), 2u);

#include <string>
#include <vector>

#include "engine/render/Renderer.h"

namespace testsupport {

class RecordingRenderer : public engine::Renderer {
public:
    struct Quad {
        engine::Texture* texture = nullptr;  // nullptr for colour quads
        engine::Vec2 corners[4];             // bottom-left, bottom-right, top-right, top-left
        engine::Color4B color;
    };

    /// The quads of the frame drawn last (or being drawn), in drawing order.
    std::vector<Quad> quads;
    /// Every call, oldest first: "begin", "quad", "color", "clip", "unclip", "end".
    std::vector<std::string> calls;
    int frames = 0;

    void beginFrame(engine::Color4B) override {
        quads.clear();
        calls.push_back("begin");
    }
    void endFrame() override {
        ++frames;
        calls.push_back("end");
    }
    void drawQuad(engine::Texture* texture, const engine::QuadVertex corners[4],
                  engine::Color4B color) override {
        Quad q;
        q.texture = texture;
        for (int i = 0; i < 4; ++i) q.corners[i] = corners[i].position;
        q.color = color;
        quads.push_back(q);
        calls.push_back("quad");
    }
    void drawColorQuad(const engine::Vec2 corners[4], engine::Color4B color) override {
        Quad q;
        for (int i = 0; i < 4; ++i) q.corners[i] = corners[i];
        q.color = color;
        quads.push_back(q);
        calls.push_back("color");
    }
    void pushClip(const engine::Rect&) override { calls.push_back("clip"); }
    void popClip() override { calls.push_back("unclip"); }
};

}  // namespace testsupport
