/*
 * Tests how the layout loader turns XML layout files into node trees, and what it does with files,
 * classes and values it can't use. Each test writes its file into the fixture's temporary asset
 * root, loads it by relative name, then checks the tree and the captured log. Loaded trees are
 * autoreleased, so tests that inspect one hold it in a RefPtr. Faults fall into two kinds: a
 * broken file gives no tree and one error line per attempt, while an unknown class or a bad
 * attribute value still gives a tree. The loader is a singleton whose parsed files outlive a load,
 * so the order of writing, loading and purging matters.
 */
#include "engine/layout/LayoutLoader.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/layout/ActionTimeline.h"
#include "engine/layout/LayoutRecord.h"
#include "engine/layout/NodeReader.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "tests/engine/layout/LayoutFixture.h"

namespace {

using engine::LayoutLoader;
using engine::Node;
using engine::RefPtr;
using engine::Size;
using engine::Vec2;

// The inherited set-up purges the parse cache, so two tests may write different text to the same
// name, as with csd/odd.csb, without seeing each other's tree.
class LayoutLoaderTest : public layouttest::LayoutFixture {};

// A custom widget and its reader, built the way game widgets are.
class Gauge : public Node {
public:
    const char* className() const override { return "Gauge"; }
    bool init() override {
        if (!Node::init()) return false;
        // Set only once Node::init() has succeeded, so the test can tell that a gauge made by its
        // reader went through init.
        inited = true;
        return true;
    }
    bool inited = false;
};

class GaugeReader : public engine::NodeReader {
public:
    static GaugeReader* i() {
        // One static reader, owned by the function: the loader is given a plain pointer that
        // nobody has to delete.
        static GaugeReader reader;
        return &reader;
    }
    // Makes the node and applies the record's standard properties, such as pos="5,6". It adds no
    // children itself, yet the test expects nodeInGauge below the gauge.
    Node* createNodeWithFlatBuffers(const engine::LayoutRecord& options) override {
        Gauge* gauge = engine::createAutoreleased<Gauge>();
        if (!gauge) return nullptr;
        setPropsWithFlatBuffers(gauge, options);
        return gauge;
    }
};

// Registered under the same name after GaugeReader: must be ignored.
class ImpostorReader : public engine::NodeReader {
public:
    static ImpostorReader* i() {
        static ImpostorReader reader;
        return &reader;
    }
    // Returns a Sprite, so if this reader were used the cast to Gauge in the test would give null.
    Node* createNodeWithFlatBuffers(const engine::LayoutRecord&) override { return engine::Sprite::create(); }
};

// The text starts right after the opening parenthesis because an XML declaration must be the very
// first thing in a file. The nodes cover both forms of scale, "2,3" per axis and "0.5" for both,
// and z values whose order differs from the file order.
const char* const kScreen = R"(<?xml version="1.0" encoding="UTF-8"?>
<layout>
  <node class="Node" name="root" size="960,640">
    <node class="Node" name="nodeBack" tag="7" pos="10,20" anchor="0.5,1" size="300,200" scale="2,3"
          rotation="45" opacity="128" cascadeOpacity="false" visible="false" color="10,20,30">
      <node class="Node" name="nodeInner"/>
    </node>
    <node class="Node" name="nodeTop" z="5" scale="0.5"/>
    <node class="Node" name="nodeLow" z="-3"/>
    <node class="Node" name="nodeSecond"/>
    <node class="Sprite" name="sprFlag" image="img/flag.png" pos="100,100"/>
    <node class="Sprite" name="sprSized" image="img/flag.png" size="64,8" flipX="true"/>
    <node class="Label" name="txtTitle" text="Старт" fontSize="30" textColor="#ff0000"/>
    <node class="Gauge" name="gauge" pos="5,6">
      <node class="Node" name="nodeInGauge"/>
    </node>
  </node>
</layout>
)";

TEST_F(LayoutLoaderTest, BuildsTheTreeWithNamesStandardPropertiesAndZOrder) {
    writePng("img/flag.png", 32, 16);
    write("csd/screen.csb", kScreen);
    // The key is the class name with "Reader" added: class="Gauge" in the file is served by
    // "GaugeReader".
    LayoutLoader::i().registerReaderObject("GaugeReader",
                                           [] { return static_cast<engine::NodeReader*>(GaugeReader::i()); });
    LayoutLoader::i().registerReaderObject(
        "GaugeReader", [] { return static_cast<engine::NodeReader*>(ImpostorReader::i()); });
    EXPECT_TRUE(LayoutLoader::i().isRegistered("GaugeReader"));

    RefPtr<Node> root(load("csd/screen.csb"));
    ASSERT_TRUE(root);
    EXPECT_EQ(root->getName(), "root");
    EXPECT_EQ(root->getContentSize(), Size(960, 640));

    std::string order;
    for (Node* child : root->getChildren()) order += child->getName() + " ";
    // Lowest z first, and file order among equals: nodeLow has -3, the six nodes without a z stay
    // as written, and nodeTop with 5 comes last though it is third in the file.
    EXPECT_EQ(order, "nodeLow nodeBack nodeSecond sprFlag sprSized txtTitle gauge nodeTop ");

    Node* back = root->getChildByName("nodeBack");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getTag(), 7);
    EXPECT_EQ(back->getPosition(), Vec2(10, 20));
    EXPECT_EQ(back->getAnchorPoint(), Vec2(0.5f, 1));
    EXPECT_EQ(back->getContentSize(), Size(300, 200));
    EXPECT_EQ(back->getScaleX(), 2);
    EXPECT_EQ(back->getScaleY(), 3);
    EXPECT_EQ(back->getRotation(), 45);
    EXPECT_EQ(back->getOpacity(), 128);
    EXPECT_FALSE(back->isCascadeOpacityEnabled());
    EXPECT_FALSE(back->isVisible());
    EXPECT_EQ(back->getColor(), (engine::Color3B{10, 20, 30}));
    EXPECT_EQ(back->getChildByName("nodeInner")->getParent(), back);
    EXPECT_EQ(root->getChildByName("nodeTop")->getScaleY(), 0.5f);
    EXPECT_EQ(root->getChildByName("nodeTop")->getLocalZOrder(), 5);

    auto* flag = dynamic_cast<engine::Sprite*>(root->getChildByName("sprFlag"));
    // The casts in this test give null for a node of another class, so stopping here keeps the
    // lines below from using a null pointer.
    ASSERT_TRUE(flag);
    ASSERT_TRUE(flag->getTexture());
    EXPECT_EQ(flag->getContentSize(), Size(32, 16)) << "a sprite is as large as its image";
    auto* sized = dynamic_cast<engine::Sprite*>(root->getChildByName("sprSized"));
    ASSERT_TRUE(sized);
    EXPECT_EQ(sized->getContentSize(), Size(64, 8)) << "an explicit size wins";
    EXPECT_TRUE(sized->isFlippedX());
    // Compares pointers: both sprites name img/flag.png and must share one texture object.
    EXPECT_EQ(sized->getTexture(), flag->getTexture()) << "one texture for one file";

    auto* title = dynamic_cast<engine::Label*>(root->getChildByName("txtTitle"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->getString(), "Старт");
    EXPECT_EQ(title->getFontSize(), 30);
    EXPECT_EQ(title->getTextColor(), (engine::Color4B{255, 0, 0, 255}));
    // The file gives no size for the label, so a width above zero must come from measuring the
    // text.
    EXPECT_GT(title->getContentSize().width, 0) << "measured with the default font";

    auto* gauge = dynamic_cast<Gauge*>(root->getChildByName("gauge"));
    ASSERT_TRUE(gauge) << "the first reader registered under a name is the one used";
    EXPECT_TRUE(gauge->inited);
    EXPECT_EQ(gauge->getPosition(), Vec2(5, 6));
    EXPECT_TRUE(gauge->getChildByName("nodeInGauge"));
    // A full screen with valid values must load without a single error line.
    EXPECT_EQ(log().count("[EE]"), 0) << linesWith("[EE]");
}

TEST_F(LayoutLoaderTest, AClassWithoutReaderIsLoggedAndAPlainNodeStandsInWithItsChildren) {
    write("csd/odd.csb", R"(<layout>
  <node class="Node" name="root">
    <node class="Widget9000" name="nodeOdd" pos="3,4">
      <node class="Node" name="nodeKid"/>
    </node>
  </node>
</layout>)");
    RefPtr<Node> root(load("csd/odd.csb"));
    ASSERT_TRUE(root);
    Node* odd = root->getChildByName("nodeOdd");
    ASSERT_TRUE(odd);
    EXPECT_STREQ(odd->className(), "Node");
    EXPECT_EQ(odd->getPosition(), Vec2(3, 4));
    EXPECT_TRUE(odd->getChildByName("nodeKid"));
    EXPECT_EQ(log().count("[EE]"), 1) << linesWith("[EE]");
    EXPECT_TRUE(log().contains("[EE] Layout csd/odd.csb:3: can't create a node of class Widget9000"))
        << linesWith("[EE]");
}

// The layout preview has none of the game's readers: its stand-ins are expected, told once per
// class as information, and still carry the record's children.
TEST_F(LayoutLoaderTest, AToolThatExpectsMissingReadersHearsOfEachClassOnceAndNoError) {
    // Two nodes of the same unknown class, so that one information line proves the report is per
    // class and not per node.
    write("csd/odd.csb", R"(<layout>
  <node class="Node" name="root">
    <node class="Widget9000" name="nodeOdd"><node class="Node" name="nodeKid"/></node>
    <node class="Widget9000" name="nodeOdd2"/>
  </node>
</layout>)");
    LayoutLoader::i().setMissingReadersExpected(true);
    RefPtr<Node> root(load("csd/odd.csb"));
    // Switched back before the first assertion that can leave the test, because the loader is
    // shared and later tests expect the error line.
    LayoutLoader::i().setMissingReadersExpected(false);
    ASSERT_TRUE(root);
    EXPECT_TRUE(root->getChildByName("nodeOdd")->getChildByName("nodeKid"));
    EXPECT_EQ(log().count("[EE]"), 0) << linesWith("[EE]");
    EXPECT_EQ(log().count("[II] Layout: class Widget9000 has no reader here; plain nodes stand in"), 1);
}

TEST_F(LayoutLoaderTest, AFileIsParsedOnceUntilTheCacheIsPurged) {
    write("csd/a.csb", R"(<layout><node class="Node" name="first"/></layout>)");
    RefPtr<Node> one(load("csd/a.csb"));
    // Same file name, new content, and no purge: the next load must still give "first".
    write("csd/a.csb", R"(<layout><node class="Node" name="second"/></layout>)");
    RefPtr<Node> two(load("csd/a.csb"));
    ASSERT_TRUE(one && two);
    // Both trees are held at this point, so different addresses really mean different objects and
    // not memory used again.
    EXPECT_NE(one.get(), two.get()) << "every load builds a new tree";
    EXPECT_EQ(two->getName(), "first") << "from the parsed form, not the file";
    LayoutLoader::i().purgeCache();
    RefPtr<Node> three(load("csd/a.csb"));
    ASSERT_TRUE(three);
    EXPECT_EQ(three->getName(), "second");
}

TEST_F(LayoutLoaderTest, APreloadParsesOnceAndNamesEachPictureOnceInFileOrder) {
    // The button's disabled picture repeats img/a.png, which must keep its first place and not be
    // listed again. The nested sprite's img/b.png comes after its parent's picture and before the
    // button's.
    write("csd/p.csb", R"(<layout><node class="Node" name="first">
        <node class="Sprite" image="img/a.png"><node class="Sprite" image="img/b.png"/></node>
        <node class="Button" normal="img/c.png" pressed="img/d.png" disabled="img/a.png"/>
      </node></layout>)");
    auto images = LayoutLoader::i().preload("csd/p.csb");
    ASSERT_TRUE(images);
    // None of these pictures exists in the asset root: the names come from the layout alone.
    EXPECT_EQ(*images, (std::vector<std::string>{"img/a.png", "img/b.png", "img/c.png", "img/d.png"}));
    // Replaces the file after the preload, so the name "first" below can only come from the cached
    // parse.
    write("csd/p.csb", R"(<layout><node class="Node" name="second"/></layout>)");
    RefPtr<Node> built(load("csd/p.csb"));
    ASSERT_TRUE(built);
    EXPECT_EQ(built->getName(), "first") << "built from what the preload parsed";
    // A file that can't be loaded gives an empty result, which differs from a layout that names no
    // pictures.
    EXPECT_FALSE(LayoutLoader::i().preload("csd/none.csb"));
}

TEST_F(LayoutLoaderTest, AFailedLoadIsNotRememberedAsAFailure) {
    // Nothing is purged between this failure and the next load, so a remembered failure would make
    // the second load return null too.
    EXPECT_EQ(load("csd/late.csb"), nullptr);
    write("csd/late.csb", R"(<layout><node class="Node" name="late"/></layout>)");
    RefPtr<Node> late(load("csd/late.csb"));
    ASSERT_TRUE(late);
    EXPECT_EQ(late->getName(), "late");
}

// --- bad files --------------------------------------------------------------------------

std::string nested(int depth) {
    // Builds depth elements inside one another: nested(2) is a layout holding a node that holds a
    // node. The text is well formed, so depth is the only thing wrong with it.
    std::string text = "<layout>";
    for (int i = 0; i < depth; ++i) text += "<node class=\"Node\">";
    for (int i = 0; i < depth; ++i) text += "</node>";
    return text + "</layout>";
}

struct BadFile {
    // Serves as the file name and as the test's name, so it must be unique and made of letters,
    // digits or underscores, as GoogleTest demands.
    const char* name;
    std::string text;  // empty name of case "Missing": no file at all
};

// The second base supplies GetParam(); the first brings the asset root, the log capture and the
// purged cache.
class BadLayoutFiles : public LayoutLoaderTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadLayoutFiles, GiveOneErrorLineNamingTheFileAndNoTree) {
    const BadFile& c = GetParam();
    const std::string file = std::string("csd/") + c.name + ".csb";
    // "Missing" and "Empty" have the same empty text; only this check makes one an absent file and
    // the other a file of zero bytes.
    if (std::string(c.name) != "Missing") write(file, c.text);
    EXPECT_EQ(load(file), nullptr);
    // Asks for the timeline of the same file, which must fail in the same way. Even a fault in the
    // timeline part alone makes the node load above return null.
    EXPECT_EQ(LayoutLoader::i().createTimeline(file), nullptr);
    std::vector<std::string> errors;
    for (const std::string& line : log().lines()) {
        // rfind with position 0 matches only at the start of the line, so "[EE]" quoted further in
        // doesn't count.
        if (line.rfind("[EE]", 0) == 0) errors.push_back(line);
    }
    // An assertion that ends the test, since the lines below index both entries.
    ASSERT_EQ(errors.size(), 2u) << "one line per attempt:\n" << linesWith("[EE]");
    EXPECT_NE(errors[0].find(file), std::string::npos) << errors[0];
    // The message must depend on the file alone, not on whether a tree or a timeline was asked
    // for.
    EXPECT_EQ(errors[0], errors[1]);
}

// A valid tree for the cases whose fault lies elsewhere, so that a missing or bad node can't be
// what fails them. Its name is what the track cases refer to.
const std::string kTree = R"(<node class="Node" name="root"/>)";

// TooDeep is one level past the limit and checks the boundary; HugelyDeep checks that extreme
// nesting also ends in an error and not in an exhausted stack. The duration of twenty nines
// exceeds 64 bits, and 1e999 exceeds a double. In the UTF-8 cases, c0 af is a two-byte form of a
// one-byte character, ed a0 80 encodes the surrogate D800, and d0 at the end lacks its second
// byte. SurrogateByReference reaches the same D800 through plain ASCII, so checking the raw bytes
// alone wouldn't find it.
INSTANTIATE_TEST_SUITE_P(
    LayoutLoader, BadLayoutFiles,
    ::testing::Values(
        BadFile{"Missing", ""}, BadFile{"Empty", ""},
        BadFile{"Truncated", "<layout><node class=\"Node\" name=\"ro"},
        BadFile{"UnclosedElement", "<layout><node class=\"Node\"></layout>"},
        BadFile{"NotXml", "this is not a layout"},
        BadFile{"TwoRoots", "<layout>" + kTree + "</layout><layout/>"},
        BadFile{"TextAfterRoot", "<layout>" + kTree + "</layout>trailing"},
        BadFile{"WrongRoot", "<plist>" + kTree + "</plist>"}, BadFile{"NoTree", "<layout></layout>"},
        BadFile{"NodeWithoutClass", "<layout><node name=\"x\"/></layout>"},
        BadFile{"StrangeChild", "<layout><node class=\"Node\"><sprite/></node></layout>"},
        BadFile{"TooDeep", nested(engine::LayoutLoader::kMaxDepth + 1)},
        BadFile{"HugelyDeep", nested(100000)},
        BadFile{"HugeFrameNumber",
                "<layout>" + kTree + "<timeline duration=\"99999999999999999999\"></timeline></layout>"},
        BadFile{"NegativeFrame",
                "<layout>" + kTree +
                    "<timeline duration=\"60\"><animation name=\"a\" start=\"-1\" end=\"5\"/>"
                    "</timeline></layout>"},
        BadFile{"HugeKeyFrame", "<layout>" + kTree +
                                    "<timeline duration=\"60\"><track node=\"root\" property=\"rotation\">"
                                    "<key frame=\"1e999\" value=\"0\"/></track></timeline></layout>"},
        BadFile{"HugeKeyValue", "<layout>" + kTree +
                                    "<timeline duration=\"60\"><track node=\"root\" property=\"rotation\">"
                                    "<key frame=\"0\" value=\"1e999\"/></track></timeline></layout>"},
        BadFile{"UnknownTrackProperty",
                "<layout>" + kTree +
                    "<timeline duration=\"60\"><track node=\"root\" property=\"skew\"/>"
                    "</timeline></layout>"},
        BadFile{"AnimationEndsBeforeStart", "<layout>" + kTree +
                                                "<timeline duration=\"60\"><animation name=\"a\" start=\"9\" "
                                                "end=\"5\"/></timeline></layout>"},
        BadFile{"InvalidUtf8InAttribute", "<layout><node class=\"Node\" name=\"a\xff\"/></layout>"},
        BadFile{"OverlongUtf8", "<layout><node class=\"Node\" name=\"\xc0\xaf\"/></layout>"},
        BadFile{"Utf8Surrogate", "<layout><node class=\"Node\" name=\"\xed\xa0\x80\"/></layout>"},
        BadFile{"Utf8CutShort", "<layout><node class=\"Node\" name=\"x\"/></layout>\xd0"},
        BadFile{"InvalidUtf8InComment", "<layout><!-- \xfe --><node class=\"Node\"/></layout>"},
        BadFile{"SurrogateByReference", "<layout><node class=\"Node\" name=\"&#xD800;\"/></layout>"}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadValue {
    const char* name;
    const char* attribute;  // written as attribute="value" on node "nodeX" on line 3
    const char* value;
};

class BadAttributeValues : public LayoutLoaderTest, public ::testing::WithParamInterface<BadValue> {};

// A bad value costs only its own attribute: the node is still built, and the property keeps the
// value a new node has.
TEST_P(BadAttributeValues, AreReportedOnceWithFileAndLineAndIgnored) {
    const BadValue& c = GetParam();
    write("csd/values.csb", std::string("<layout>\n<node class=\"Node\" name=\"root\" size=\"100,100\">\n") +
                                "  <node class=\"Node\" name=\"nodeX\" " + c.attribute + "=\"" + c.value +
                                "\"/>\n</node>\n</layout>\n");
    RefPtr<Node> root(load("csd/values.csb"));
    ASSERT_TRUE(root) << linesWith("[EE]");
    Node* x = root->getChildByName("nodeX");
    ASSERT_TRUE(x);
    // An untouched node supplies the defaults to compare with, so the test needn't repeat them.
    RefPtr<Node> plain(Node::create());
    EXPECT_EQ(x->getPosition(), plain->getPosition());
    EXPECT_EQ(x->getContentSize(), plain->getContentSize());
    EXPECT_EQ(x->getScaleX(), 1);
    EXPECT_EQ(x->getOpacity(), 255);
    EXPECT_EQ(x->getTag(), plain->getTag());
    EXPECT_EQ(x->getLocalZOrder(), 0);
    EXPECT_TRUE(x->isVisible());
    EXPECT_EQ(x->getColor(), plain->getColor());
    // Covers the "left" and "stretch" cases: a rejected value must not leave a layout rule behind.
    EXPECT_EQ(x->getLayoutRule(), nullptr);
    ASSERT_EQ(log().count("[EE]"), 1) << linesWith("[EE]");
    EXPECT_TRUE(log().contains("csd/values.csb:3")) << linesWith("[EE]");
    // The spaces around the name make it match as a whole word; a bare "z" could be found inside
    // some other word.
    EXPECT_TRUE(log().contains(std::string(" ") + c.attribute + " ")) << linesWith("[EE]");
}

// Each value is wrong in its own way: too few or too many numbers, a word for a number, a negative
// size, a fraction for a whole number, five hex digits, a channel of 300 where 255 is the top.
// 99999999999 doesn't fit in 32 bits, and "nan" is text that strtod would accept as a number.
INSTANTIATE_TEST_SUITE_P(
    LayoutLoader, BadAttributeValues,
    ::testing::Values(BadValue{"PosOneNumber", "pos", "12"}, BadValue{"PosHuge", "pos", "1e999,0"},
                      BadValue{"PosNotANumber", "pos", "nan,1"}, BadValue{"PosTrailing", "pos", "1,2,3"},
                      BadValue{"SizeNegative", "size", "-5,3"}, BadValue{"ScaleWord", "scale", "big"},
                      BadValue{"OpacityWord", "opacity", "x"}, BadValue{"TagHuge", "tag", "99999999999"},
                      BadValue{"ZFraction", "z", "1.5"}, BadValue{"VisibleMaybe", "visible", "maybe"},
                      BadValue{"ColorShortHex", "color", "#12345"},
                      BadValue{"ColorAbove255", "color", "300,0,0"}, BadValue{"LeftWord", "left", "wide"},
                      BadValue{"StretchSideways", "stretch", "sideways"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LayoutLoaderTest, LineNumbersStayRightInALargeFile) {
    std::string text = "<layout>\n<node class=\"Node\" name=\"root\">\n";
    for (int i = 0; i < 20000; ++i) text += "  <node class=\"Node\" name=\"n" + std::to_string(i) + "\"/>\n";
    text += "  <node class=\"Node\" name=\"last\" pos=\"bad\"/>\n</node>\n</layout>\n";
    write("csd/big.csb", text);
    RefPtr<Node> root(load("csd/big.csb"));
    ASSERT_TRUE(root);
    EXPECT_EQ(root->getChildrenCount(), 20001u);
    // The colon after the number rules out a longer number that merely begins with the same
    // digits.
    EXPECT_TRUE(log().contains("csd/big.csb:20003:")) << linesWith("[EE]");
}

}  // namespace
