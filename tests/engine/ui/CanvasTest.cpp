// The canvas: which element a press reaches, when a click calls its handlers, what it passes
// them, and the order and place in which elements are drawn.
#include "ClickRecorder.h"

#include <filesystem>

#include "engine/core/Layout.h"
#include "engine/core/Log.h"
#include "engine/ui/Overlay.h"

using namespace engine;
using namespace uitest;
using nlohmann::json;

namespace {

// On an 800 x 600 screen (pixels, origin bottom-left):
//   Back    x 160..480, y 180..420   Picked(item) then Ping
//   Front   x 360..600, y 210..390   Picked(item); its child Caption is a text at (480, 300)
//   Hidden  x 320..480, y 240..360   inactive object
//   Cover   x 520..600, y 270..330   disabled Image, on top of Front
//   Ghost   x 200..280, y 270..330   Image that is not a raycast target, no Button
const char* kLayout = R"({
  "objects": [
    { "name": "Handler", "components": [ { "type": "Clicks" } ] },
    { "name": "Canvas", "children": [
      { "name": "Back", "position": [0.4, 0.5, 0], "scale": [0.4, 0.4, 1],
        "components": [
          { "type": "Image", "texture": "square" },
          { "type": "Button", "onClick": [ { "object": "Handler", "method": "Picked", "passItem": true },
                                           { "object": "Handler", "method": "Ping" } ] },
          { "type": "TestItem" } ] },
      { "name": "Front", "position": [0.6, 0.5, 0], "scale": [0.3, 0.3, 1],
        "components": [
          { "type": "Image", "texture": "square" },
          { "type": "Button", "onClick": [ { "object": "Handler", "method": "Picked", "passItem": true } ] },
          { "type": "TestItem" } ],
        "children": [
          { "name": "Caption",
            "components": [ { "type": "Text", "text": "Go", "fontSize": 20 } ] } ] },
      { "name": "Hidden", "active": false, "position": [0.5, 0.5, 0], "scale": [0.2, 0.2, 1],
        "components": [
          { "type": "Image", "texture": "square" },
          { "type": "Button", "onClick": [ { "object": "Handler", "method": "Picked", "passItem": true } ] },
          { "type": "TestItem" } ] },
      { "name": "Cover", "position": [0.7, 0.5, 0], "scale": [0.1, 0.1, 1],
        "components": [
          { "type": "Image", "texture": "square", "enabled": false },
          { "type": "Button", "onClick": [ { "object": "Handler", "method": "Picked", "passItem": true } ] },
          { "type": "TestItem" } ] },
      { "name": "Ghost", "position": [0.3, 0.5, 0], "scale": [0.1, 0.1, 1],
        "components": [ { "type": "Image", "texture": "square", "raycastTarget": false } ] }
    ] }
  ]
})";

class CanvasTest : public UIFixture {
protected:
    void SetUp() override {
        putTexture("square");
        Layout::buildScene(json::parse(kLayout), "canvas.json", e.activeScene());
        ctx.step();
    }
    Button* button(const std::string& name) { return GameObject::find(name)->getComponent<Button>(); }
};

TEST_F(CanvasTest, APressReachesTheTopmostShownElement) {
    struct Case {
        const char* what;
        Vector2 at;
        std::vector<std::string> calls;
        bool taken;
    };
    const Case cases[] = {
        {"back only", {170, 200}, {"Picked Back", "Ping"}, true},
        {"front over back; the inactive button above both is skipped", {420, 300}, {"Picked Front"}, true},
        {"a disabled image over front is not hit", {560, 300}, {"Picked Front"}, true},
        {"an image that is not a raycast target lets the press through", {240, 300}, {"Picked Back", "Ping"}, true},
        {"a label child passes the press to its button", {480, 300}, {"Picked Front"}, true},
        {"nothing there", {700, 500}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Clicks::calls.clear();
        Input::injectPointer(PointerPhase::Down, c.at);
        ctx.step();
        EXPECT_EQ(c.taken, Canvas::pressTakenThisFrame());
        EXPECT_EQ(c.taken, Canvas::pressHeldByElement());
        EXPECT_TRUE(Clicks::calls.empty()) << "a press alone calls nothing";
        ctx.release(c.at);
        EXPECT_FALSE(Canvas::pressTakenThisFrame());
        EXPECT_EQ(c.calls, Clicks::calls);
        ctx.step();
        EXPECT_FALSE(Canvas::pressHeldByElement());
    }
}

// An overlay holds the input: presses reach no element and count as taken, a release over a
// button pressed before it opened clicks nothing, the back key goes to the topmost overlay only
// and is used up, and a destroyed owner's overlay closes by itself.
TEST_F(CanvasTest, AnOverlayHoldsPressesAndTheBackKeyUntilItCloses) {
    std::vector<std::string> backs;
    GameObject* lower = e.createGameObject("Lower");
    GameObject* upper = e.createGameObject("Upper");
    Component* lowerCard = lower->addComponent<Clicks>();
    Component* upperCard = upper->addComponent<Clicks>();

    Input::injectPointer(PointerPhase::Down, {420, 300}); // on Front, before any overlay
    ctx.step();
    Overlay::open(*lowerCard, [&] { backs.push_back("lower"); });
    Overlay::open(*upperCard, [&] { backs.push_back("upper"); });
    EXPECT_TRUE(Overlay::isTopmost(*upperCard));
    ctx.release({420, 300});
    EXPECT_TRUE(Clicks::calls.empty()) << "the release lands on the overlay";

    Input::injectPointer(PointerPhase::Down, {170, 200}); // on Back
    ctx.step();
    EXPECT_TRUE(Canvas::pressTakenThisFrame()) << "so a swipe under the overlay does not start either";
    ctx.release({170, 200});
    EXPECT_TRUE(Clicks::calls.empty());

    Input::injectKey(KeyCode::Escape, true);
    ctx.step();
    EXPECT_EQ(std::vector<std::string>{"upper"}, backs);
    EXPECT_FALSE(Input::backKeyDown()) << "used up by the overlay";
    EXPECT_FALSE(Input::getKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::getKey(KeyCode::Escape));
    Input::injectKey(KeyCode::Escape, false);
    ctx.step();

    destroy(upper);
    ctx.step();
    EXPECT_TRUE(Overlay::isTopmost(*lowerCard)) << "a destroyed owner's overlay is gone";
    Input::injectKey(KeyCode::AndroidBack, true);
    ctx.step();
    EXPECT_EQ((std::vector<std::string>{"upper", "lower"}), backs);
    Overlay::close(*lowerCard);
    EXPECT_FALSE(Overlay::anyOpen());

    ctx.click({170, 200});
    EXPECT_EQ((std::vector<std::string>{"Picked Back", "Ping"}), Clicks::calls) << "presses work again";
}

TEST_F(CanvasTest, ElementAtAnswersForTheSameRectangles) {
    EXPECT_EQ("Back", Canvas::elementAt({170, 200})->gameObject().name());
    EXPECT_EQ("Front", Canvas::elementAt({420, 300})->gameObject().name());
    EXPECT_EQ("Caption", Canvas::elementAt({480, 300})->gameObject().name());
    EXPECT_EQ(nullptr, Canvas::elementAt({700, 500}));
    // The far edges are outside: Back ends at x = 480.
    EXPECT_EQ("Back", Canvas::elementAt({160, 180})->gameObject().name());
    EXPECT_EQ(nullptr, Canvas::elementAt({159.9f, 300}));
}

TEST_F(CanvasTest, AClickNeedsPressAndReleaseOnTheSameButton) {
    ctx.press({170, 200});   // Back
    ctx.release({560, 300}); // Front
    EXPECT_TRUE(Clicks::calls.empty());

    ctx.press({420, 300});  // Front
    ctx.moveTo({700, 500}); // off it while held
    ctx.release({700, 500});
    EXPECT_TRUE(Clicks::calls.empty());

    ctx.press({420, 300});
    ctx.moveTo({700, 500});
    ctx.moveTo({590, 220}); // back onto Front before the release
    ctx.release({590, 220});
    EXPECT_EQ(std::vector<std::string>{"Picked Front"}, Clicks::calls);

    Clicks::calls.clear();
    Input::injectPointer(PointerPhase::Down, {420, 300});
    Input::injectPointer(PointerPhase::Up, {420, 300});
    ctx.step(); // a quick click inside one frame
    EXPECT_EQ(std::vector<std::string>{"Picked Front"}, Clicks::calls);
}

TEST_F(CanvasTest, ButtonsThatChangeBetweenPressAndReleaseCallNothing) {
    ctx.press({420, 300});
    GameObject::find("Front")->setActive(false);
    ctx.release({420, 300});
    EXPECT_TRUE(Clicks::calls.empty()) << "the button went away while held";

    ctx.click({420, 300}); // Front is inactive: the same point now reaches Back
    EXPECT_EQ((std::vector<std::string>{"Picked Back", "Ping"}), Clicks::calls);
}

TEST_F(CanvasTest, ANonInteractableButtonTakesThePressButCallsNothing) {
    button("Front")->interactable = false;
    ctx.press({420, 300});
    EXPECT_TRUE(Canvas::pressTakenThisFrame());
    EXPECT_EQ(nullptr, uiSystem->buttonShownPressed());
    ctx.release({420, 300});
    EXPECT_TRUE(Clicks::calls.empty());

    button("Front")->setEnabled(false); // a disabled Button: the image still takes the press
    ctx.click({420, 300});
    EXPECT_TRUE(Clicks::calls.empty());
}

TEST_F(CanvasTest, AHeldButtonShowsPressedOnlyWhileThePointerIsOnIt) {
    const Image* img = GameObject::find("Front")->getComponent<Image>();
    auto quadOf = [&]() -> const ScreenQuad* {
        for (const ScreenQuad& q : uiSystem->canvasQuads())
            if (q.corners[0].x == img->screenRect().x && q.corners[0].y == img->screenRect().y) return &q;
        return nullptr;
    };
    ASSERT_NE(nullptr, quadOf());
    const float normal = quadOf()->color.r;
    ctx.press({420, 300});
    EXPECT_EQ(button("Front"), uiSystem->buttonShownPressed());
    EXPECT_FLOAT_EQ(normal * button("Front")->pressedColor.r, quadOf()->color.r);
    ctx.moveTo({700, 500});
    EXPECT_EQ(nullptr, uiSystem->buttonShownPressed());
    EXPECT_FLOAT_EQ(normal, quadOf()->color.r);
    ctx.release({700, 500});
}

TEST_F(CanvasTest, HandlersTheClickCannotReachAreLoggedAndSkipped) {
    Button* b = button("Front");
    b->onClick.push_back({Ref<GameObject>(GameObject::find("Handler")), "NoSuchMethod", false});
    b->onClick.push_back({Ref<GameObject>(GameObject::find("Handler")), "Say", false}); // takes a text
    b->onClick.push_back({Ref<GameObject>(), "Ping", false});
    b->onClick.push_back({Ref<GameObject>(GameObject::find("Handler")), "Ping", false});
    LogCapture log;
    ctx.click({420, 300});
    EXPECT_EQ((std::vector<std::string>{"Picked Front", "Ping"}), Clicks::calls)
        << "the good bindings still run, in order";
    EXPECT_TRUE(
        log.containsPart("button '/Canvas/Front': onClick 1: no component of '/Handler' has a method 'NoSuchMethod'"));
    EXPECT_TRUE(log.containsPart("button '/Canvas/Front': onClick 2: no component of '/Handler' has a method 'Say'"));
    EXPECT_TRUE(log.containsPart("button '/Canvas/Front': onClick 3 (Ping) has no object"));
}

namespace {
// A component listed before the item on the same object, which the handler does not take.
class Decoration : public engine::Component {};
} // namespace

TEST_F(CanvasTest, ThePressedItemIsTheComponentOfTheTypeTheHandlerTakes) {
    // Other components before the item do not get in the way.
    GameObject* decorated = ctx.image("Decorated", {0.1f, 0.1f}, {0.1f, 0.1f});
    decorated->addComponent<Decoration>();
    decorated->addComponent<Button>()->onClick.push_back(
        {Ref<GameObject>(GameObject::find("Handler")), "Picked", true});
    decorated->addComponent<Item>();
    // No item on the object: the handler gets null.
    GameObject* bare = ctx.image("Bare", {0.9f, 0.1f}, {0.1f, 0.1f});
    bare->addComponent<Button>()->onClick.push_back({Ref<GameObject>(GameObject::find("Handler")), "Picked", true});
    // Without passItem a method taking an item gets null.
    GameObject* plain = ctx.image("Plain", {0.9f, 0.9f}, {0.1f, 0.1f});
    plain->addComponent<Button>()->onClick.push_back({Ref<GameObject>(GameObject::find("Handler")), "Picked", false});
    plain->addComponent<Item>();
    ctx.step();
    ctx.click({80, 60});
    ctx.click({720, 60});
    ctx.click({720, 540});
    EXPECT_EQ((std::vector<std::string>{"Picked Decorated", "Picked null", "Picked null"}), Clicks::calls);
}

TEST_F(CanvasTest, ElementsDrawInHierarchyOrderAndPopUpsAtTheRootDrawOnTop) {
    GameObject* popUp = ctx.image("PopUp", {0.4f, 0.5f}, {0.05f, 0.05f}); // created last, at the root
    ctx.step();
    std::vector<std::string> order;
    for (CanvasElement* el : Canvas::elementsInDrawOrder()) order.push_back(el->gameObject().name());
    EXPECT_EQ((std::vector<std::string>{"Back", "Front", "Caption", "Ghost", "PopUp"}), order);
    // One quad per image and text (no outline), in the same order.
    ASSERT_EQ(5u, uiSystem->canvasQuads().size());
    EXPECT_EQ(popUp->getComponent<Image>()->screenRect().x, uiSystem->canvasQuads().back().corners[0].x);
    EXPECT_EQ("PopUp", Canvas::elementAt({320, 300})->gameObject().name());

    GameObject::find("Canvas")->setActive(false);
    ctx.step();
    ASSERT_EQ(1u, uiSystem->canvasQuads().size());
}

} // namespace

// Placement: rectangles centred on the position, sized by scale as screen fractions, stretched
// with the screen; scale modes fit or crop the texture; texts sit by their anchor.
TEST_F(UIFixture, ElementRectanglesFollowPositionScaleAndScreenSize) {
    auto tex = std::make_shared<Texture>(40, 20, std::vector<std::uint8_t>(40 * 20 * 4, 255));
    GameObject* parent = e.createGameObject("Canvas");
    Image* img = ctx.image("Wide", {0.5f, 0.25f}, {0.5f, 0.2f}, &parent->transform())->getComponent<Image>();
    img->texture = tex;
    EXPECT_EQ((Rect{200, 90, 400, 120}), img->screenRect());
    EXPECT_EQ((Rect{320, 108, 640, 144}), img->screenRect(1280, 720));

    std::vector<ScreenQuad> quads;
    img->scaleMode = ImageScaleMode::ScaleAndCrop; // 2:1 texture over 400 x 120: rows 0.2..0.8
    img->appendQuads(quads, kWidth, kHeight);
    ASSERT_EQ(1u, quads.size());
    EXPECT_EQ((Vector2{200, 90}), quads[0].corners[0]);
    EXPECT_EQ(0.0f, quads[0].uvMin.x);
    EXPECT_FLOAT_EQ(0.2f, quads[0].uvMin.y);
    EXPECT_EQ(1.0f, quads[0].uvMax.x);
    EXPECT_FLOAT_EQ(0.8f, quads[0].uvMax.y);

    img->scaleMode = ImageScaleMode::ScaleToFit; // 2:1 texture inside 400 x 120: 240 x 120, centred
    EXPECT_EQ((Rect{280, 90, 240, 120}), img->screenRect());

    // The parent's scale scales the child's size and position: centre (200, 150), 200 x 120,
    // fitted to 200 x 100.
    parent->transform().setLocalScale({0.5f, 1, 1});
    EXPECT_EQ((Rect{100, 100, 200, 100}), img->screenRect());

    img->gameObject().transform().setLocalScale({0, 0.2f, 1});
    EXPECT_TRUE(img->screenRect().empty());

    GameObject* label = e.createGameObject("Label");
    label->transform().setPosition({0.5f, 0.5f, 0});
    Text* t = label->addComponent<Text>();
    t->text = "Score";
    t->fontSize = 30;
    const Rect centred = t->screenRect();
    ASSERT_FALSE(centred.empty());
    EXPECT_NEAR(400.0f, centred.center().x, 1.0f);
    EXPECT_NEAR(300.0f, centred.center().y, 1.0f);
    t->anchor = TextAnchor::UpperLeft;
    EXPECT_EQ((Rect{400, 300 - centred.height, centred.width, centred.height}), t->screenRect());
    t->anchor = TextAnchor::LowerRight;
    EXPECT_EQ((Rect{400 - centred.width, 300, centred.width, centred.height}), t->screenRect());
    t->text.clear();
    EXPECT_TRUE(t->screenRect().empty());
}

TEST_F(UIFixture, AMissingTextureInALayoutNamesTheFileAndThePath) {
    const auto saved = Assets::generatedRoot();
    Assets::setGeneratedRoot(std::filesystem::path(::testing::TempDir()) / "gd_ui_no_assets");
    const json doc = json::parse(R"({"objects": [ { "name": "Canvas", "children": [
        { "name": "Logo", "components": [ { "type": "Image", "texture": "no_such_picture" } ] } ] } ]})");
    try {
        Layout::buildScene(doc, "CanvasDemo.json", e.activeScene());
        ADD_FAILURE() << "the layout loaded";
    } catch (const LayoutError& err) {
        const std::string m = err.what();
        EXPECT_NE(std::string::npos, m.find("CanvasDemo.json")) << m;
        EXPECT_NE(std::string::npos, m.find("/objects/0/children/0/components/0/texture")) << m;
        EXPECT_NE(std::string::npos, m.find("no texture named 'no_such_picture'")) << m;
    }
    Assets::setGeneratedRoot(saved);
}
