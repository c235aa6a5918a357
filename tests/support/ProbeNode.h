#pragma once
// Nodes and scenes that write what happens to them into a Journal: "enter A" when A starts
// entering (so parents come first), "exit A" when A has exited (so children come first),
// "update A" for each per-frame update, "gone A" when A is destroyed. With a texture set, a
// probe draws one quad over its content rectangle in its colour and displayed opacity.
//
//   testsupport::Journal journal;                    // declare before the Headless
//   auto* a = testsupport::ProbeNode::create("A", &journal);

#include <string>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace testsupport {

struct Journal {
    std::vector<std::string> lines;
    void add(const std::string& line) { lines.push_back(line); }
    /// The lines joined with ", " (readable in assertion messages); clears the journal.
    std::string take() {
        std::string out;
        for (const std::string& line : lines) out += (out.empty() ? "" : ", ") + line;
        lines.clear();
        return out;
    }
    bool has(const std::string& line) const {
        for (const std::string& l : lines) {
            if (l == line) return true;
        }
        return false;
    }
};

template <class Base>
class Probe : public Base {
public:
    static Probe* create(const std::string& name, Journal* journal) {
        return engine::createAutoreleased<Probe>(name, journal);
    }
    bool init(const std::string& name, Journal* journal) {
        if (!Base::init()) return false;
        this->setName(name);
        journal_ = journal;
        return true;
    }
    ~Probe() override {
        if (journal_) journal_->add("gone " + this->getName());
    }

    void onEnter() override {
        journal_->add("enter " + this->getName());
        Base::onEnter();
    }
    void onExit() override {
        Base::onExit();
        journal_->add("exit " + this->getName());
    }
    void update(float) override { journal_->add("update " + this->getName()); }

    /// A fake texture handle to draw with (compared, never read); nullptr draws nothing.
    void setDrawTexture(engine::Texture* texture) { texture_ = texture; }

    void draw(engine::Renderer& renderer, const engine::AffineTransform& toWorld) override {
        if (!texture_) return;
        engine::Size s = this->getContentSize();
        engine::QuadVertex v[4] = {{toWorld.apply({0, 0}), {0, 1}},
                                   {toWorld.apply({s.width, 0}), {1, 1}},
                                   {toWorld.apply({s.width, s.height}), {1, 0}},
                                   {toWorld.apply({0, s.height}), {0, 0}}};
        engine::Color3B c = this->getColor();
        renderer.drawQuad(texture_, v, {c.r, c.g, c.b, this->getDisplayedOpacity()});
    }

private:
    Journal* journal_ = nullptr;
    engine::Texture* texture_ = nullptr;
};

using ProbeNode = Probe<engine::Node>;
using ProbeScene = Probe<engine::Scene>;

/// Distinct fake texture handles for probes and counting renderers.
inline engine::Texture* fakeTexture(int index) {
    static char handles[16];
    return reinterpret_cast<engine::Texture*>(&handles[index % 16]);
}

}  // namespace testsupport
