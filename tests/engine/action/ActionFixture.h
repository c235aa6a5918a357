#pragma once
// A running scene with one node on it, over the headless runner: actions run on `node` by the
// director's frames of exactly 1/60 s.

#include <gtest/gtest.h>

#include "engine/platform/Director.h"
#include "engine/scene/Node.h"
#include "tests/support/Headless.h"
#include "tests/support/ProbeNode.h"

namespace actiontest {

class ActionFixture : public ::testing::Test {
protected:
    testsupport::Journal journal;  // outlives every probe
    testsupport::Headless run;
    testsupport::ProbeScene* scene = nullptr;
    testsupport::ProbeNode* node = nullptr;

    void SetUp() override {
        scene = testsupport::ProbeScene::create("S", &journal);
        engine::Director::i().runWithScene(scene);
        node = testsupport::ProbeNode::create("N", &journal);
        scene->addChild(node);
        journal.lines.clear();
    }
};

}  // namespace actiontest
