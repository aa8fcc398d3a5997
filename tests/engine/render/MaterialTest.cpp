// Materials and textures by name: the loaders and their errors, one shared object per name
// across renderers and layouts, and a renderer's own copy on first use.
#include <gtest/gtest.h>

#include "RenderBuilders.h"
#include "engine/core/Files.h"
#include "engine/core/Layout.h"
#include "engine/core/Log.h"
#include "engine/render/Texture.h"
#include "engine/render/TrailRenderer.h"

using namespace engine;
using rendertest::RenderFixture;
using rendertest::ScratchRoots;

namespace {

// The tests write small material and texture files into scratch folders, load them by name through
// Assets or a layout document, and check the objects or the error text that comes back. A load
// that fails gives a null pointer and fills the string passed to it, while loadSceneDoc returns
// its error, empty on success. The later tests follow a material from the object shared by name to
// the copy a renderer makes in material(), which from then on is also what its sharedMaterial()
// returns.
class MaterialTest : public RenderFixture {
protected:
    ScratchRoots roots;
};

TEST_F(MaterialTest, LoadsEveryKeyOfAMaterialFile) {
    // Two RGBA texels: opaque red, then blue with alpha 128.
    roots.texture("Ring", 2, 1, {255, 0, 0, 255, 0, 0, 255, 128});
    // Unknown keys are errors, yet "comment" is accepted, so a material file can carry a note. The
    // colour has three numbers, and its alpha becomes 1.
    roots.material("Timer", R"({ "comment": "the timer ring", "color": [0.5, 0.25, 1], "texture": "Ring",
                                 "offset": [0.1, 0.2], "scale": [2, 3], "shading": "unlit",
                                 "transparent": true, "floats": { "_Cutoff": 0.75 } })");
    std::string err;
    auto m = Assets::load<Material>("Timer", &err);
    ASSERT_TRUE(m) << err;
    EXPECT_EQ(m->name(), "Timer");
    EXPECT_EQ(m->color, (Color{0.5f, 0.25f, 1, 1}));
    ASSERT_TRUE(m->mainTexture);
    EXPECT_EQ(m->mainTexture->width(), 2);
    EXPECT_EQ(m->mainTexture->height(), 1);
    // The bytes are only divided by 255: blue stays at 1 although the alpha is about half, so
    // colour is not multiplied by alpha on loading.
    EXPECT_EQ(m->mainTexture->pixel(1, 0), (Color{0, 0, 1, 128 / 255.0f}));
    EXPECT_EQ(m->mainTextureOffset, (Vector2{0.1f, 0.2f}));
    EXPECT_EQ(m->mainTextureScale, (Vector2{2, 3}));
    EXPECT_EQ(m->shading, Shading::Unlit);
    EXPECT_TRUE(m->transparent);
    EXPECT_FLOAT_EQ(m->getFloat("_Cutoff"), 0.75f);
    EXPECT_EQ(Assets::load<Material>("Timer").get(), m.get()) << "one object per name";
}

TEST_F(MaterialTest, BadMaterialFilesAreErrorsNamingTheFileAndKey) {
    struct Case {
        const char* name;
        const char* json; // nullptr: no file
        const char* expectedPart;
    };
    const Case cases[] = {
        {"Missing", nullptr, "no material named 'Missing'"},
        {"NotJson", "{ color: ", "NotJson.json: not valid JSON"},
        {"NotObject", "[1, 2]", "expected a JSON object"},
        {"UnknownKey", R"({ "colour": [1, 1, 1] })", "at colour: unknown key"},
        {"ShortColor", R"({ "color": [1, 1] })", "at color: expected [r, g, b] or [r, g, b, a]"},
        {"BadShading", R"({ "shading": "glossy" })", "at shading: expected \"lit\" or \"unlit\""},
        {"BadFloat", R"({ "floats": { "_Cutoff": "half" } })", "at floats._Cutoff: expected a finite number"},
        {"NoTexture", R"({ "texture": "Nowhere" })", "at texture: no texture named 'Nowhere'"},
        {"../Escape", nullptr, "bad material name '../Escape'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.json) roots.material(c.name, c.json);
        // A new string for each case, so a message left by the one before cannot satisfy the
        // check.
        std::string err;
        EXPECT_FALSE(Assets::load<Material>(c.name, &err));
        EXPECT_NE(err.find(c.expectedPart), std::string::npos) << err;
    }
}

TEST_F(MaterialTest, MissingOrBrokenTextureIsALoaderError) {
    std::string err;
    EXPECT_FALSE(Assets::load<Texture>("NoSuchTexture", &err));
    EXPECT_NE(err.find("no texture named 'NoSuchTexture'"), std::string::npos) << err;
    // Built with path's own separator, since the message shows the file as the platform writes it.
    EXPECT_NE(err.find(engine::Files::utf8(std::filesystem::path("textures") / "NoSuchTexture.png")), std::string::npos)
        << err;

    roots.dir.write("generated/textures/Broken.png", "not a png at all");
    EXPECT_FALSE(Assets::load<Texture>("Broken", &err));
    EXPECT_NE(err.find("texture 'Broken': cannot decode"), std::string::npos) << err;
}

TEST_F(MaterialTest, APictureFromAFileIsDecodedOnFirstUseAndMayBeLetGo) {
    roots.texture("Ring", 2, 1, {255, 0, 0, 255, 0, 0, 255, 128});
    std::string err;
    auto t = Assets::load<Texture>("Ring", &err);
    ASSERT_TRUE(t) << err;
    EXPECT_EQ(t->width(), 2); // the size is known at once
    EXPECT_FALSE(t->pixelsInMemory()) << "nothing has used the pixels yet";
    EXPECT_EQ(t->pixel(1, 0), (Color{0, 0, 1, 128 / 255.0f}));
    EXPECT_TRUE(t->pixelsInMemory());
    // Dropping the pixels is harmless for a picture from a file: the next pixel() reads and
    // decodes the file again.
    t->releaseDecodedPixels();
    EXPECT_FALSE(t->pixelsInMemory());
    EXPECT_EQ(t->pixel(0, 0), (Color{1, 0, 0, 1})) << "decoded again";

    // The file spoilt between the load and the first use: a transparent picture and one error.
    t->releaseDecodedPixels();
    roots.dir.write("generated/textures/Ring.png", "not a png any more");
    // Starts listening just before the failing use, so the lines counted below come from that.
    LogCapture log;
    EXPECT_EQ(t->pixel(0, 0), Color::clear());
    // The size known from the load is kept, so the clear picture still has 2 * 1 * 4 = 8 bytes.
    // This is a second use after the failure, and the single log line shows that it does not
    // report the error again.
    EXPECT_EQ(t->pixels().size(), 8u);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].text.find("cannot decode the picture"), std::string::npos) << log.lines()[0].text;

    // Pictures given their pixels are kept.
    Texture made(1, 1, std::vector<std::uint8_t>{1, 2, 3, 4});
    made.releaseDecodedPixels();
    // There is no file to decode these pixels from again, so letting them go would lose them.
    EXPECT_TRUE(made.pixelsInMemory());
}

TEST_F(MaterialTest, ALayoutNamingAMissingTextureFailsToLoad) {
    roots.material("Speckled", R"({ "texture": "Speckles" })");
    nlohmann::json doc = {
        {"objects", {{{"name", "Thing"}, {"components", {{{"type", "MeshRenderer"}, {"material", "Speckled"}}}}}}}};
    std::string what = ctx.loadSceneDoc(doc);
    EXPECT_NE(what.find("Test.json"), std::string::npos) << what;
    // The error travels from the texture through the material to the layout, and the text still
    // names both the layout and the texture at fault.
    EXPECT_NE(what.find("no texture named 'Speckles'"), std::string::npos) << what;
}

TEST_F(MaterialTest, RenderersNamingOneMaterialShareItAndOwnCopiesAreSeparate) {
    roots.material("Red", R"({ "color": [1, 0, 0] })");
    nlohmann::json doc = {
        {"objects",
         {{{"name", "A"}, {"components", {{{"type", "MeshRenderer"}, {"material", "Red"}}}}},
          {{"name", "B"}, {"components", {{{"type", "MeshRenderer"}, {"material", "Red"}, {"mesh", "egg"}}}}},
          {{"name", "T"}, {"components", {{{"type", "TrailRenderer"}, {"material", "Red"}}}}}}}};
    ASSERT_EQ(ctx.loadSceneDoc(doc), "");
    auto* a = GameObject::find("A")->getComponent<MeshRenderer>();
    auto* b = GameObject::find("B")->getComponent<MeshRenderer>();
    auto* t = GameObject::find("T")->getComponent<TrailRenderer>();
    ASSERT_TRUE(a && b && t);
    EXPECT_EQ(b->mesh, PrimitiveMesh::Egg);
    ASSERT_TRUE(a->sharedMaterial());
    EXPECT_EQ(a->sharedMaterial(), b->sharedMaterial());
    // The pointers are equal, not just the values, and that holds across renderer types: the trail
    // has the same object as the two meshes.
    EXPECT_EQ(a->sharedMaterial(), t->sharedMaterial());

    // A change to the shared material reaches every renderer.
    a->sharedMaterial()->color = {0, 1, 0, 1};
    EXPECT_EQ(b->sharedMaterial()->color, (Color{0, 1, 0, 1}));

    // material() copies once; later calls give the same copy; the others keep the shared one.
    auto shared = b->sharedMaterial();
    Material& own = b->material();
    EXPECT_EQ(&own, &b->material());
    EXPECT_EQ(b->sharedMaterial().get(), &own);
    EXPECT_NE(&own, shared.get());
    EXPECT_EQ(own.color, (Color{0, 1, 0, 1})) << "the copy starts from the shared values";
    own.color = {0, 0, 1, 1};
    EXPECT_EQ(a->sharedMaterial()->color, (Color{0, 1, 0, 1}));
    EXPECT_EQ(own.name(), "Red (Instance)");

    // A clone of B shares B's copy until it asks for its own.
    GameObject* bClone = instantiate(b->gameObject(), {}, Quaternion::identity());
    auto* cloneRenderer = bClone->getComponent<MeshRenderer>();
    // Cloning copies the pointer but not the ownership. If the clone also counted as owner, its
    // material() would return B's copy, and a change to one would show on the other.
    EXPECT_EQ(cloneRenderer->sharedMaterial().get(), &own);
    EXPECT_NE(&cloneRenderer->material(), &own);

    // Going back to a shared material ends the renderer's ownership.
    b->setSharedMaterial(shared);
    // If B still counted as owner, material() would hand out the shared object itself, and an edit
    // meant for B would reach A and T.
    EXPECT_NE(&b->material(), shared.get());
}

TEST_F(MaterialTest, RendererWithoutMaterialGetsAWhiteLitCopy) {
    auto* r = addShape("Plain", PrimitiveMesh::Box, {}, Color::white());
    // Having no material is a valid state, and asking for the shared one does not create any;
    // material() does that on its first call.
    EXPECT_FALSE(r->sharedMaterial());
    Material& m = r->material();
    EXPECT_EQ(m.color, Color::white());
    EXPECT_EQ(m.shading, Shading::Lit);
    EXPECT_EQ(r->sharedMaterial().get(), &m);
}

TEST_F(MaterialTest, TextureRejectsPixelsOfTheWrongSize) {
    // A 2 x 2 picture needs 2 * 2 * 4 = 16 bytes, so 15 is one short.
    EXPECT_THROW(Texture(2, 2, std::vector<std::uint8_t>(15)), std::invalid_argument);
    Texture t(1, 1, {1, 2, 3, 4});
    auto v = t.version();
    // The size may change along with the pixels: 2 * 1 * 4 = 8 bytes, each of value 9. The version
    // has to grow so that a holder of an older number can tell the picture changed.
    t.setPixels(2, 1, std::vector<std::uint8_t>(8, 9));
    EXPECT_GT(t.version(), v);
    EXPECT_THROW(t.setPixels(3, 3, {}), std::invalid_argument);
    // The refused call needed 36 bytes and got none. The width is still 2, so the check comes
    // before the new size is stored.
    EXPECT_EQ(t.width(), 2);
}

} // namespace
