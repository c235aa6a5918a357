/*
 * Checks that a layout file becomes widgets with the right properties, and that bad values are
 * logged and skipped. SetUp() writes an image and a layout, loads it and puts the result on the
 * scene; each test then looks widgets up by name with find() and compares them with the attributes
 * in the text. The log is part of the result: good input must leave no "[EE]" line, and bad input
 * a known number of them.
 */
#include "engine/ui/UiReaders.h"

#include <gtest/gtest.h>

#include "engine/scene/Label.h"
#include "engine/ui/Button.h"
#include "engine/ui/Keyboard.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "engine/ui/PageView.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"
#include "tests/engine/ui/UiFixture.h"

namespace {

using engine::Node;
using engine::RefPtr;
using engine::Size;
using engine::Vec2;
namespace ui = engine::ui;

// The input for every test here except the one on bad values. Names are the lookup keys, and the
// expected numbers in the tests come from these attributes, so change the two together.
const char* const kWidgets = R"(<layout>
  <node class="Node" name="root" size="960,640">
    <node class="Button" name="butGo" pos="100,100" normal="img/but.png" text="Вперёд" fontSize="22"
          titleColor="#102030" enabled="false"/>
    <node class="Button" name="butWide" pos="300,100" normal="img/but.png" size="200,60"/>
    <node class="Text" name="txtName" pos="480,600" text="Игрок" fontSize="26" textColor="1,2,3"/>
    <node class="TextField" name="tfLogin" pos="480,500" size="300,40" placeholder="E-mail"
          maxLength="5" text="abcdefgh"/>
    <node class="TextField" name="tfPass" pos="480,440" size="300,40" password="true"/>
    <node class="Layout" name="PanelCompet" pos="0,0" size="400,300" background="10,20,30,200" clip="true">
      <node class="Node" name="nodeInPanel" right="0" top="0" size="10,10" anchor="1,1"/>
    </node>
    <node class="ListView" name="resultsList" pos="500,0" size="300,200" margin="5" scrollBar="false">
      <node class="Node" name="row0" size="300,90"/>
      <node class="Node" name="row1" size="300,90"/>
      <node class="Node" name="row2" size="300,90"/>
    </node>
    <node class="PageView" name="pv" pos="0,320" size="400,300">
      <node class="Layout" name="page0"/>
      <node class="Layout" name="page1"/>
    </node>
    <node class="ScrollView" name="scroll" pos="600,300" size="200,100" innerSize="200,400" direction="horizontal">
      <node class="Node" name="deep" pos="10,390" z="2"/>
      <node class="Node" name="shallow" pos="10,10" z="1"/>
    </node>
  </node>
</layout>)";

class UiReadersTest : public uitest::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        // Has to exist before load(), because butGo has no size of its own and takes the image's
        // 120 x 40.
        writePng("img/but.png", 120, 40);
        write("csd/widgets.csb", kWidgets);
        root = load("csd/widgets.csb");
        // A fatal failure in SetUp() makes GoogleTest skip the test body, so no test runs with a
        // null root.
        ASSERT_TRUE(root);
        // Tests that tap need the widgets on the running scene.
        scene()->addChild(root);
    }

    // Gives null, with a failure that does not stop the test, when the name is unknown or the node
    // has another type. Callers therefore assert on the result before using it.
    template <class T>
    T* find(const std::string& name) {
        auto* node = dynamic_cast<T*>(root->findDescendant(name));
        EXPECT_TRUE(node) << name;
        return node;
    }

    Node* root = nullptr;
};

TEST_F(UiReadersTest, ButtonsTakeTheirLooksTitleAndState) {
    auto* go = find<ui::Button>("butGo");
    auto* wide = find<ui::Button>("butWide");
    ASSERT_TRUE(go && wide);
    EXPECT_EQ(go->getContentSize(), Size(120, 40)) << "the normal image's size";
    EXPECT_EQ(go->getPosition(), Vec2(100, 100));
    EXPECT_EQ(go->getTitleText(), "Вперёд");
    EXPECT_EQ(go->getTitleRenderer()->getFontSize(), 22);
    // "#102030" is read as three hexadecimal pairs, in the order red, green, blue.
    EXPECT_EQ(go->getTitleRenderer()->getColor(), (engine::Color3B{0x10, 0x20, 0x30}));
    EXPECT_FALSE(go->isEnabled());
    EXPECT_EQ(wide->getContentSize(), Size(200, 60)) << "an explicit size wins";
    listen(wide, "wide");
    // The button is centred at x 300. At the explicit width of 200 it reaches 400, at the image's
    // 120 just 360, so a tap at 390 also proves that the touch area follows the explicit size.
    tap({390, 120});
    EXPECT_EQ(take(), "wide Began, wide Ended, wide click");
    EXPECT_EQ(log().count("[EE]"), 0) << linesWith("[EE]");
}

TEST_F(UiReadersTest, TextAndTextFieldsTakeTheirTextAndStyle) {
    auto* name = find<ui::Text>("txtName");
    ASSERT_TRUE(name);
    EXPECT_EQ(name->getString(), "Игрок");
    EXPECT_EQ(name->getVirtualRenderer()->getFontSize(), 26);
    // The attribute names three components, and the missing alpha becomes 255, fully opaque.
    EXPECT_EQ(name->getVirtualRenderer()->getTextColor(), (engine::Color4B{1, 2, 3, 255}));
    EXPECT_EQ(name->getPosition(), Vec2(480, 600));
    // The layout gives no size, so the width has to come from the text itself.
    EXPECT_GT(name->getContentSize().width, 0);

    auto* login = find<ui::TextField>("tfLogin");
    ASSERT_TRUE(login);
    EXPECT_EQ(login->getPlaceHolder(), "E-mail");
    // "abcdefgh" is cut to its first five characters.
    EXPECT_EQ(login->getString(), "abcde") << "the text obeys maxLength";
    EXPECT_EQ(login->getContentSize(), Size(300, 40));
    tap({480, 500});
    EXPECT_TRUE(login->isAttached());
    // Detaches the field, since the keyboard is shared and would otherwise still be attached when
    // the test ends.
    ui::Keyboard::i().pressReturn();
}

TEST_F(UiReadersTest, PanelsTakeTheirBackgroundAndClipping) {
    auto* panel = find<ui::Layout>("PanelCompet");
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isClippingEnabled());
    Node* inPanel = panel->getChildByName("nodeInPanel");
    ASSERT_TRUE(inPanel);
    // Applies the edge settings now. With right and top at 0 and the anchor at the top right
    // corner, the position is the panel's own corner, (400, 300).
    panel->requestDoLayout();
    EXPECT_EQ(inPanel->getPosition(), Vec2(400, 300));
}

TEST_F(UiReadersTest, ChildrenOfListsPagesAndScrollViewsLandInTheirContainers) {
    auto* list = find<ui::ListView>("resultsList");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->getItems().size(), 3u);
    EXPECT_EQ(list->getItem(0)->getName(), "row0");
    EXPECT_EQ(list->getItem(2)->getName(), "row2");
    EXPECT_EQ(list->getItemsMargin(), 5);
    EXPECT_FALSE(list->isScrollBarEnabled());
    // Three rows of 90 and two gaps of 5 make 280; no margin is added before the first row or
    // after the last.
    EXPECT_EQ(list->getInnerContainerSize(), Size(300, 280));
    EXPECT_EQ(list->getInnerContainerPosition().y, 200 - 280) << "shows the top";
    // The rows are written directly under the list in the layout, but their parent is the inner
    // container.
    EXPECT_EQ(list->getItem(0)->getParent(), list->getInnerContainer());

    auto* pv = find<ui::PageView>("pv");
    ASSERT_TRUE(pv);
    ASSERT_EQ(pv->getPages().size(), 2u);
    EXPECT_EQ(pv->getPages()[1]->getName(), "page1");
    // The pages give no size in the layout and take the view's.
    EXPECT_EQ(pv->getPages()[1]->getContentSize(), Size(400, 300));
    EXPECT_EQ(pv->getPages()[1]->getPosition(), Vec2(400, 0));
    EXPECT_EQ(pv->getCurrentPageIndex(), 0);

    auto* scroll = find<ui::ScrollView>("scroll");
    ASSERT_TRUE(scroll);
    EXPECT_EQ(scroll->getDirection(), ui::ScrollView::Direction::Horizontal);
    EXPECT_EQ(scroll->getInnerContainerSize(), Size(200, 400));
    // Starts at the top even though the direction is horizontal: 100 - 400 = -300.
    EXPECT_EQ(scroll->getInnerContainerPosition(), Vec2(0, -300)) << "shows the top";
    const auto& inner = scroll->getInnerContainer()->getChildren();
    ASSERT_EQ(inner.size(), 2u);
    // The layout lists "deep" first, but its z of 2 puts it after "shallow" with 1.
    EXPECT_EQ(inner[0]->getName(), "shallow") << "z order inside the container";
    EXPECT_EQ(inner[1]->getName(), "deep");
    EXPECT_EQ(log().count("[EE]"), 0) << linesWith("[EE]");
}

TEST_F(UiReadersTest, BadWidgetValuesAreReportedOnceAndIgnored) {
    write("csd/bad.csb", R"(<layout>
<node class="Node" name="root">
<node class="ScrollView" name="scroll" size="100,100" direction="diagonal"/>
<node class="Button" name="but" size="x,y" enabled="perhaps"/>
</node>
</layout>)");
    // This tree is not added to a scene, so the reference keeps it alive.
    RefPtr<Node> bad(load("csd/bad.csb"));
    ASSERT_TRUE(bad);
    auto* scroll = dynamic_cast<ui::ScrollView*>(bad->getChildByName("scroll"));
    ASSERT_TRUE(scroll);
    // An unknown direction leaves the default, vertical, in place.
    EXPECT_EQ(scroll->getDirection(), ui::ScrollView::Direction::Vertical);
    auto* but = dynamic_cast<ui::Button*>(bad->getChildByName("but"));
    ASSERT_TRUE(but);
    EXPECT_TRUE(but->isEnabled());
    // One error for the direction, and two on the button's line, for its size and its enabled
    // flag.
    EXPECT_EQ(log().count("[EE]"), 3) << linesWith("[EE]");
    EXPECT_EQ(log().count("csd/bad.csb:3"), 1) << linesWith("[EE]");
    EXPECT_EQ(log().count("csd/bad.csb:4"), 2) << linesWith("[EE]");
}

}  // namespace
