// Scene and template layouts: what a good layout builds, and the message each bad one gives.
#include "Recorder.h"
#include "engine/core/FieldCodec.h"

#include <filesystem>
#include <fstream>
#include <optional>

#include "engine/core/Layout.h"
#include "engine/core/Log.h"
#include "tests/support/AssetRoots.h"
#include "tests/support/TempFolder.h"

using namespace engine;
using namespace enginetest;
using nlohmann::json;

namespace {

// Scene and template documents are written as files under a temporary content root, loaded through
// the engine, and checked either as live objects or as error text. A scene that fails to load
// gives its message as a returned string, whereas loading a bad template directly throws
// LayoutError. The fixture registers the component, enum and asset types before anything is
// loaded. It also clears the template cache before and after each test, since that cache is not
// tied to the fixture and tests reuse template names.
enum class Mood { Calm, Angry };

// A plain record, not a component: it is read from a JSON object inside a component's list, and a
// key that describe does not list is an error.
struct Level {
    static void describe(RecordFields<Level>& r) {
        r.field("_name", &Level::_name).field("_duration", &Level::_duration);
    }
    std::string _name;
    float _duration = 1;
};

// Its fields cover values that need their own decoding: an enum by name, a colour from an array,
// an asset and a template by name, and a list of records.
class Moody : public Component {
public:
    // The strings are the keys used in layout files, so renaming one here means changing the
    // documents below as well.
    static void describe(Describe<Moody>& d) {
        d.field("mood", &Moody::mood)
            .field("tint", &Moody::tint)
            .field("text", &Moody::text)
            .field("spawn", &Moody::spawn)
            .field("levels", &Moody::levels);
    }
    Mood mood = Mood::Calm;
    Color tint;
    std::shared_ptr<TextAsset> text;
    Template spawn;
    std::vector<Level> levels;
};

class LayoutTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Registry::add<Moody>("Moody");
        // Names pair with enumerators by position: "Angry" is second and loads as Mood::Angry.
        // Reordering the enum means reordering this list.
        Registry::addEnumNames(typeid(Mood), {"Calm", "Angry"});
        Assets::registerCoreLoaders();
        // The folders come first because an ofstream does not create missing ones; write() would
        // then silently produce no file.
        std::filesystem::create_directories(root_ / "templates");
        std::filesystem::create_directories(root_ / "scenes");
        std::filesystem::create_directories(root_ / "text");
        roots_.emplace(root_);
        Layout::clearTemplateCache();
        write("text/greeting.txt", "hello");
    }
    void TearDown() override {
        // The content root is released while its folder still exists, and before the base class
        // tears down.
        roots_.reset();
        Layout::clearTemplateCache();
        EngineTest::TearDown();
    }
    // The stream is a temporary, closed at the end of the statement, so the text is in the file
    // before the next statement loads it.
    void write(const std::string& rel, const std::string& text) { std::ofstream(root_ / rel) << text; }
    // Loads a scene document; returns the error message ("" on success).
    std::string load(const json& doc) {
        // The document goes through a real file so that loading takes the full path and error
        // messages have a file name to give.
        write("scenes/Test.json", doc.dump());
        eng.setSceneSource(Layout::sceneSource({"Test"}));
        return eng.loadSceneNow("Test");
    }

    gdtest::TempFolder folder_;
    // Members are initialised in declaration order, so this must stay below folder_.
    const std::filesystem::path root_ = folder_.path();
    std::optional<gdtest::AssetRoots> roots_; // the content root at root_ from SetUp to TearDown
};

// References run both ways, from root to child and from child to root, so an instance wired to
// another instance's objects would show up in either direction.
const char* kBird = R"({
  "name": "Bird", "tag": "AI",
  "components": [ { "type": "Recorder", "label": "bird", "target": "Body" } ],
  "children": [ { "name": "Body", "tag": "AIInnerBody", "components": [ { "type": "Recorder", "label": "body", "peer": "." } ] } ]
})";

} // namespace

// Manager comes first in the document but refers to objects under Eggs and Flock, which come
// later. References can therefore only be resolved after the whole tree is built.
TEST_F(LayoutTest, GoodSceneBuildsObjectsFieldsAndReferences) {
    write("templates/Bird.json", kBird);
    json doc = json::parse(R"({
      "settings": {},
      "objects": [
        { "name": "Manager", "position": [1, 2, 3], "rotation": [0, 90, 0],
          "components": [ { "type": "Recorder", "label": "mgr", "count": 3, "speed": 1.5,
                            "target": "Eggs/EggRed", "peer": "Flock/Bird1/Body",
                            "list": ["Eggs/EggRed", "Eggs/EggBlue", null] },
                          { "type": "Moody", "mood": "Angry", "tint": [1, 0, 0], "text": "greeting", "spawn": "Bird",
                            "levels": [ { "_name": "easy", "_duration": 10 }, { "_name": "hard" } ] } ] },
        { "name": "Eggs", "children": [ { "name": "EggRed", "tag": "Egg" }, { "name": "EggBlue", "tag": "Egg", "active": false } ] },
        { "name": "Flock", "children": [
            { "template": "Bird", "name": "Bird1", "position": [0, 0, 40],
              "set": [ { "path": "Body", "component": "Recorder", "fields": { "count": 9 } } ] } ] }
      ]})");
    ASSERT_EQ(load(doc), "");
    GameObject* mgr = GameObject::find("Manager");
    ASSERT_NE(mgr, nullptr);
    auto* r = mgr->getComponent<Recorder>();
    EXPECT_EQ(r->count, 3);
    EXPECT_FLOAT_EQ(r->speed, 1.5f);
    EXPECT_EQ(r->target.get(), GameObject::find("EggRed"));
    ASSERT_EQ(r->list.size(), 3u);
    EXPECT_EQ(r->list[1]->name(), "EggBlue");
    // An inactive object can still be the target of a reference, and the null entry keeps its slot
    // as an empty reference, which is why the list has three items.
    EXPECT_FALSE(r->list[1]->activeSelf());
    EXPECT_FALSE(r->list[2]);
    auto* m = mgr->getComponent<Moody>();
    EXPECT_EQ(m->mood, Mood::Angry);
    // The document gives three numbers; the missing alpha becomes 1.
    EXPECT_EQ(m->tint, Color(1, 0, 0, 1));
    ASSERT_TRUE(m->text);
    EXPECT_EQ(m->text->text, "hello");
    EXPECT_EQ(m->spawn.name(), "Bird");
    ASSERT_EQ(m->levels.size(), 2u);
    EXPECT_FLOAT_EQ(m->levels[0]._duration, 10);
    EXPECT_EQ(m->levels[1]._name, "hard");
    EXPECT_FLOAT_EQ(m->levels[1]._duration, 1); // unset fields keep their defaults
    // The template instance: its own references point inside it; the override applied.
    GameObject* bird = GameObject::find("Flock/Bird1");
    ASSERT_NE(bird, nullptr);
    EXPECT_EQ(bird->tag(), "AI");
    EXPECT_FLOAT_EQ(bird->transform().position().z, 40);
    GameObject* body = GameObject::find("Bird1/Body");
    EXPECT_EQ(bird->getComponent<Recorder>()->target.get(), body);
    EXPECT_EQ(body->getComponent<Recorder>()->peer.get(), bird->getComponent<Recorder>()); // "." is the root
    // The template sets no count for Body; the 9 comes from the instance's "set" entry, whose path
    // starts at the instance's root.
    EXPECT_EQ(body->getComponent<Recorder>()->count, 9);
    // The path names an object, but the field holds a component, so the object's Recorder is
    // looked up. The path also reaches inside a template instance.
    EXPECT_EQ(r->peer.get(), body->getComponent<Recorder>());
    // Awake ran once every object existed.
    EXPECT_EQ(of("mgr").front(), "awake");
}

TEST_F(LayoutTest, TemplateInstancesAreFreshTrees) {
    write("templates/Bird.json", kBird);
    Template t = Layout::loadTemplate("Bird");
    GameObject* a = instantiate(t, {1, 0, 0}, Quaternion::identity());
    GameObject* b = instantiate(t, {2, 0, 0}, Quaternion::identity());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->name(), "Bird(Clone)");
    // Each instance must own its child. A shared Body would make a change to one bird appear in
    // the other.
    EXPECT_NE(a->transform().child(0), b->transform().child(0));
    EXPECT_EQ(a->getComponent<Recorder>()->target.get(), &a->transform().child(0)->gameObject());
    EXPECT_EQ(of("bird").front(), "awake");
}

TEST_F(LayoutTest, BadLayoutsNameTheFileAndThePath) {
    write("templates/Loop.json", R"({ "name": "Loop", "children": [ { "template": "Loop" } ] })");
    write("templates/Broken.json", R"({ "name": "Broken", "components": [ { "type": "Recorder", "count": "x" } ] })");
    write("templates/Plain.json", R"({ "name": "Plain", "components": [ { "type": "Recorder" } ] })");
    struct Case {
        const char* doc;
        const char* expected; // part of the message after the file name
    };
    // Error paths follow the document's nesting with array indexes from zero, so /list/1 is the
    // second entry; the first, "A", is valid although that object is declared later. An error
    // inside a template names the template's file and a path from its root, as in the Broken row.
    // Integers are refused rather than rounded or wrapped: 1.5 is not an integer, and
    // 18446744073709551615 is 2^64 - 1, above even the signed 64-bit range.
    const Case cases[] = {
        {R"({"objects": [ { "components": [ { "type": "Nope" } ] } ]})",
         "at /objects/0/components/0/type: unknown component type 'Nope'"},
        {R"({"objects": [ { "components": [ { "type": "Recorder", "colour": 1 } ] } ]})",
         "at /objects/0/components/0/colour: unknown field 'colour' of Recorder"},
        {R"({"objects": [ { "components": [ { "type": "Recorder", "count": 1.5 } ] } ]})",
         "at /objects/0/components/0/count: expected an integer, got a number"},
        {R"({"objects": [ { "components": [ { "type": "Recorder", "speed": "fast" } ] } ]})",
         "at /objects/0/components/0/speed: expected a number, got a string"},
        {R"({"objects": [ { "components": [ { "type": "Recorder", "count": 99999999999 } ] } ]})",
         "integer out of range"},
        {R"({"objects": [ { "components": [ { "type": "Recorder", "target": "Missing/Thing" } ] } ]})",
         "at /objects/0/components/0/target: no object at path 'Missing/Thing'"},
        {R"({"objects": [ { "name": "A" }, { "components": [ { "type": "Recorder", "peer": "A" } ] } ]})",
         "at /objects/1/components/0/peer: 'A': object has no Recorder component"},
        {R"({"objects": [ { "components": [ { "type": "Recorder", "list": ["A", 3] } ] }, { "name": "A" } ]})",
         "at /objects/0/components/0/list/1: expected an object path"},
        {R"({"objects": [ { "components": [ { "type": "Moody", "mood": "Furious" } ] } ]})",
         "at /objects/0/components/0/mood: unknown enum name \"Furious\""},
        {R"({"objects": [ { "components": [ { "type": "Moody", "tint": [1, 0] } ] } ]})",
         "at /objects/0/components/0/tint: expected [r, g, b] or [r, g, b, a]"},
        {R"({"objects": [ { "components": [ { "type": "Moody", "text": "nothing" } ] } ]})",
         "at /objects/0/components/0/text: no text asset named 'nothing'"},
        {R"({"objects": [ { "components": [ { "type": "Moody", "spawn": "Ghost" } ] } ]})",
         "no template named 'Ghost'"},
        {R"({"objects": [ { "template": "Loop" } ]})", "template 'Loop' contains itself"},
        {R"({"objects": [ { "template": "Plain", "set": [ { "path": 3, "component": "Recorder" } ] } ]})",
         "at /objects/0/set/0/path: expected a string, got an integer"},
        {R"({"objects": [ { "components": [ { "type": "Recorder", "count": 18446744073709551615 } ] } ]})",
         "integer out of range"},
        {R"({"objects": [ { "template": "Broken" } ]})",
         "Broken.json: at /components/0/count: expected an integer, got a string"},
        {R"({"objects": [ { "components": [ { "type": "Moody", "levels": [ { "_speed": 1 } ] } ] } ]})",
         "at /objects/0/components/0/levels/0/_speed: unknown field '_speed'"},
        {R"({"objects": [ { "position": [1, 2] } ]})", "at /objects/0/position: expected [x, y, z]"},
        {R"({"objects": [ { "wings": 2 } ]})", "at /objects/0/wings: unknown key 'wings'"},
        {R"({"objects": [ { "template": "Loop", "set": [ { "path": "Nope", "component": "Recorder" } ] } ]})",
         "contains itself"},
        {R"({"settings": { "gravity": [0, -9.8, 0] }, "objects": []})",
         "at /settings/gravity: unknown scene setting 'gravity'"},
        {R"({"objects": {}})", "at /objects: expected an array, got an object"},
        {R"({"objcts": []})", "unknown key 'objcts'"},
        {R"([1, 2])", "expected a scene object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.doc);
        // Several rows use the same templates, so the cache is emptied to keep a row's result
        // independent of what earlier rows loaded.
        Layout::clearTemplateCache();
        std::string err = load(json::parse(c.doc));
        // Only part of the message is compared, because the text before it contains a file name.
        EXPECT_NE(err.find(c.expected), std::string::npos) << err;
        EXPECT_NE(err.find(".json"), std::string::npos) << "names the file: " << err;
    }
    // Written directly, since load() takes an already parsed document and could not carry broken
    // JSON.
    write("scenes/Garbage.json", "{ not json");
    eng.setSceneSource(Layout::sceneSource({"Garbage"}));
    EXPECT_NE(eng.loadSceneNow("Garbage").find("Garbage.json: not valid JSON"), std::string::npos);
    // The name itself is refused: its ".." would lead out of the scenes folder.
    EXPECT_NE(eng.loadSceneNow("../etc/passwd").find("bad scene name"), std::string::npos);
}

TEST_F(LayoutTest, BadTemplateDoesNotWakeAnythingDuringItsCheck) {
    write("templates/Half.json", R"({ "name": "Half", "components": [ { "type": "Recorder", "label": "half" },
                                       { "type": "Recorder", "count": "bad" } ] })");
    // The first component is valid and the second is not, so a loader that woke components while
    // still checking would already have woken the first.
    EXPECT_THROW(Layout::loadTemplate("Half"), LayoutError);
    // No event at all may be recorded under the label, not even awake.
    EXPECT_TRUE(of("half").empty());
}
