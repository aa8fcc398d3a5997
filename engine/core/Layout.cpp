// The layout builder: JSON object trees into game objects, with field values through the
// registry, references resolved once every object of the layout exists, and templates.
#include "engine/core/Layout.h"

#include <map>
#include <set>

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"

namespace engine {

// Turns JSON layouts into game objects in two passes: LayoutBuilder creates objects, components
// and field values while queueing references between objects, then resolves that queue against the
// finished tree. A nested template gets an inner builder of its own, so its references and error
// positions belong to its own file. Templates loaded by name are trial-built in a scratch engine
// before they enter the cache, and a set of names in progress catches a template that contains
// itself. Problems travel as LayoutError; sceneSource, checkBuildList and instantiate turn them
// into text or a log line. Scene settings and template checks must be declared before the layouts
// that depend on them load.
struct TemplateData {
    std::string name;
    std::string file; // for messages
    nlohmann::json object;
};

// An empty Template has no data, so the reference returned then points at a static string that
// outlives the call.
const std::string& Template::name() const {
    static const std::string empty;
    return data_ ? data_->name : empty;
}

// The article is part of the result because callers append it straight after "got ", as in
// "expected an array, got an integer". Signed and unsigned integers read the same to a layout's
// author.
std::string jsonTypeName(const nlohmann::json& j) {
    switch (j.type()) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::boolean: return "a bool";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned: return "an integer";
    case nlohmann::json::value_t::number_float: return "a number";
    case nlohmann::json::value_t::string: return "a string";
    case nlohmann::json::value_t::array: return "an array";
    case nlohmann::json::value_t::object: return "an object";
    default: return "an unsupported value";
    }
}

// Joins the keys entered so far: with path_ holding "objects", "0" and "name" the result ends in
// ": at /objects/0/name". At the top of the document the path is "/".
std::string LoadContext::where() const {
    std::string p;
    for (const auto& s : path_) p += "/" + Json::brief(std::string_view(s));
    return file_ + ": at " + (p.empty() ? std::string("/") : p);
}

// Does not return. Callers rely on this and use the checked value right after a failed test
// without an else branch.
void LoadContext::fail(const std::string& what) const { throw LayoutError(where() + ": " + what); }

namespace {

// A function-local static is built on first use, so a setting may be declared during the static
// initialization of another source file.
std::map<std::string, std::function<void(const nlohmann::json&, LoadContext&)>>& sceneSettings() {
    static std::map<std::string, std::function<void(const nlohmann::json&, LoadContext&)>> m;
    return m;
}

using TemplateCheck = std::function<std::string(const GameObject&, const std::string&)>;
std::map<std::string, TemplateCheck>& templateChecks() {
    static std::map<std::string, TemplateCheck> m;
    return m;
}

std::map<std::string, Template>& templateCache() {
    static std::map<std::string, Template> c;
    return c;
}

// Names of the templates whose load has begun but not finished. A name found here while it is
// being requested means a cycle.
std::set<std::string>& templatesLoading() {
    static std::set<std::string> s;
    return s;
}

// Applied to names before they are joined to a content folder. "birds/egg" passes; "", "/egg",
// "../egg" and "a..b" are refused, as is a name with a backslash.
bool safeName(const std::string& n) {
    if (n.empty() || n.front() == '/' || n.find("..") != std::string::npos || n.find('\\') != std::string::npos)
        return false;
    return true;
}

// Each object level takes two JSON levels (the object and its "children" array).
constexpr int kMaxLayoutJsonDepth = 128;

// Turns the reader's empty result and error text into a LayoutError, so the loading code has one
// way to fail.
nlohmann::json readJsonFile(const std::filesystem::path& file) {
    std::string error;
    auto doc = Json::readFile(file, error, Json::kMaxFileBytes, kMaxLayoutJsonDepth);
    if (!doc) throw LayoutError(error);
    return std::move(*doc);
}

// Objects nested deeper than this (children of children ..., templates inside templates
// included) are refused, so no layout can run the builder out of stack.
constexpr int kMaxObjectDepth = 48;

} // namespace

// One builder serves one document. It keeps the current JSON position, the queued references and
// the roots, so it cannot be shared between files; a nested template makes another builder on the
// same scene.
class LayoutBuilder final : public LoadContext {
public:
    // file_ belongs to the base class and so cannot appear in this initializer list.
    LayoutBuilder(std::string file, Scene& scene) : scene_(scene) { file_ = std::move(file); }

    void deferObject(const std::string& path, std::function<std::string(GameObject*)> assign) override {
        // The position is turned into text now, because the path will have moved on by the time
        // the reference is resolved. refBase_ is still null while a template's tree is being
        // built; buildTemplateTree fills in the base afterwards.
        pending_.push_back({path, refBase_, where(), std::move(assign)});
    }

    Template loadTemplate(const std::string& name) override { return Layout::loadTemplate(name); }

    // A scene document's objects; returns the roots.
    void buildScene(const nlohmann::json& doc) {
        if (!doc.is_object()) fail("expected a scene object with \"objects\"");
        // Unknown keys are errors rather than ignored, so a misspelt key is reported with its
        // position instead of silently doing nothing.
        for (auto& [k, v] : doc.items())
            if (k != "objects" && k != "settings" && k != "comment") {
                Scope s(*this, k);
                fail("unknown key '" + Json::brief(std::string_view(k)) + "' (expected objects, settings)");
            }
        if (doc.contains("settings")) {
            Scope s(*this, "settings");
            const auto& st = doc["settings"];
            if (!st.is_object()) fail("expected an object, got " + jsonTypeName(st));
            // Each value goes through its declared check first. A bad one throws here, before the
            // scene is given the settings.
            for (auto& [k, v] : st.items()) {
                Scope s2(*this, k);
                auto it = sceneSettings().find(k);
                if (it == sceneSettings().end())
                    fail("unknown scene setting '" + Json::brief(std::string_view(k)) + "'");
                it->second(v, *this);
            }
            // The settings are handed over before the first object is built.
            scene_.setSettings(st);
        }
        // The presence test must come before the lookup: indexing a const JSON object with a
        // missing key is undefined behaviour in this library.
        if (!doc.contains("objects")) fail("missing \"objects\"");
        Scope s(*this, "objects");
        const auto& objs = doc["objects"];
        if (!objs.is_array()) fail("expected an array, got " + jsonTypeName(objs));
        for (std::size_t i = 0; i < objs.size(); ++i) {
            Scope si(*this, std::to_string(i));
            // Roots are kept in file order, which is the order lookup tries them in when names
            // repeat.
            roots_.push_back(buildObject(objs[i], nullptr, 0));
        }
        // Runs after the loop so that an object may refer to a root that stands later in the file.
        resolve();
    }

    // A template's tree as a fresh root (inactive until the caller activates it).
    GameObject* buildTemplate(const TemplateData& t, Transform* parent, bool& intendedActive) {
        // Depth starts at 0 here, so the levels above parent in a live scene do not count towards
        // the limit.
        GameObject* root = buildTemplateTree(t, parent, intendedActive, 0);
        resolve();
        return root;
    }

private:
    // A reference waiting for its target. assign receives the found object and returns "" or the
    // reason it cannot take it.
    struct Pending {
        std::string path;
        GameObject* base; // template root, or nullptr for a scene's roots
        std::string where;
        std::function<std::string(GameObject*)> assign;
    };

    // Builds a template's tree and settles its references before returning. An enclosing layout
    // therefore sees a finished tree, and overrides that refer to objects are assigned after the
    // template's own references.
    GameObject* buildTemplateTree(const TemplateData& t, Transform* parent, bool& intendedActive, int depth) {
        // Its own references are relative to its root and reported against its own file.
        LayoutBuilder inner(t.file, scene_);
        // The depth is passed on unchanged because the template's root takes the place of the
        // object that named it. An instance at depth 5 has its root at 5 and that root's children
        // at 6.
        GameObject* root = inner.buildObject(t.object, parent, depth, &intendedActive);
        inner.refBase_ = root;
        // The references were queued before the root was known and carry a null base, which lookup
        // would take for a scene's roots. They must be given the root before resolve runs.
        for (auto& p : inner.pending_) p.base = root;
        inner.resolve();
        root->setActiveFlag(false);
        return root;
    }

    // `depth` counts the objects above this one, across template files.
    GameObject* buildObject(const nlohmann::json& j, Transform* parent, int depth, bool* rootActive = nullptr) {
        // Depths 0 to 47 are accepted and 48 is refused. The count continues through nested
        // templates, which a limit on the JSON depth of a single file could not cover.
        if (depth >= kMaxObjectDepth) fail("objects nested deeper than " + std::to_string(kMaxObjectDepth) + " levels");
        if (!j.is_object()) fail("expected an object, got " + jsonTypeName(j));
        static const std::set<std::string> keys = {"name",     "tag",      "layer", "active",
                                                   "position", "rotation", "scale", "components",
                                                   "children", "template", "set",   "comment"};
        for (auto& [k, v] : j.items())
            if (!keys.count(k)) {
                Scope s(*this, k);
                fail("unknown key '" + Json::brief(std::string_view(k)) + "'");
            }

        GameObject* obj = nullptr;
        // Starts as the default. A template's own flag replaces it through buildTemplateTree, and
        // an "active" key on this object then has the last word.
        bool active = true;
        if (j.contains("template")) {
            Scope s(*this, "template");
            const auto& tn = j["template"];
            if (!tn.is_string()) fail("expected a template name, got " + jsonTypeName(tn));
            // The local Template is held until its tree has been built from the data it refers to.
            Template t = loadTemplate(tn.get<std::string>());
            obj = buildTemplateTree(*t.data(), parent, active, depth);
        } else {
            std::string name = "GameObject";
            if (j.contains("name")) {
                Scope s(*this, "name");
                FieldCodec<std::string>::read(j["name"], *this, name);
            }
            obj = scene_.createGameObject(name);
            obj->setActiveFlag(false); // no hooks while the tree is built
            if (parent) {
                // Both directions of the link are written by hand, so they must stay together. The
                // active state is refreshed afterwards because it depends on the parent.
                obj->transform().parent_ = parent;
                parent->children_.push_back(&obj->transform());
                obj->refreshActive();
            }
        }
        // This matters for a template instance, whose root was built under the name in the
        // template file. A plain object merely receives the same name again.
        if (j.contains("name")) {
            Scope s(*this, "name");
            std::string name;
            FieldCodec<std::string>::read(j["name"], *this, name);
            obj->setName(name);
        }
        if (j.contains("tag")) {
            Scope s(*this, "tag");
            std::string tag;
            FieldCodec<std::string>::read(j["tag"], *this, tag);
            obj->setTag(tag);
        }
        if (j.contains("layer")) {
            Scope s(*this, "layer");
            int layer = 0;
            FieldCodec<int>::read(j["layer"], *this, layer);
            // Checked before the value is stored, so layer_ is not given a number outside the
            // range by a layout.
            if (layer < 0 || layer >= GameObject::kLayerCount)
                fail("layer " + std::to_string(layer) + " is outside 0.." +
                     std::to_string(GameObject::kLayerCount - 1));
            obj->layer_ = layer;
        }
        if (j.contains("active")) {
            Scope s(*this, "active");
            FieldCodec<bool>::read(j["active"], *this, active);
        }
        Transform& tr = obj->transform();
        // A missing placement key leaves the field alone: an instance keeps its template's value,
        // a new object its initial one.
        if (j.contains("position")) {
            Scope s(*this, "position");
            FieldCodec<Vector3>::read(j["position"], *this, tr.localPosition_);
        }
        if (j.contains("rotation")) {
            Scope s(*this, "rotation");
            FieldCodec<Quaternion>::read(j["rotation"], *this, tr.localRotation_);
        }
        if (j.contains("scale")) {
            Scope s(*this, "scale");
            FieldCodec<Vector3>::read(j["scale"], *this, tr.localScale_);
        }
        tr.touched(); // placements were written straight into the fields
        // Overrides run before this object's own "components" and "children" are added, so they
        // reach what the template built and not the additions listed beside them. References among
        // their values go into this builder's queue and follow the rules of the enclosing file,
        // not those of the template.
        if (j.contains("set")) {
            Scope s(*this, "set");
            applyOverrides(j["set"], obj);
        }
        if (j.contains("components")) {
            Scope s(*this, "components");
            const auto& comps = j["components"];
            if (!comps.is_array()) fail("expected an array, got " + jsonTypeName(comps));
            for (std::size_t i = 0; i < comps.size(); ++i) {
                Scope si(*this, std::to_string(i));
                buildComponent(comps[i], *obj);
            }
        }
        if (j.contains("children")) {
            Scope s(*this, "children");
            const auto& kids = j["children"];
            if (!kids.is_array()) fail("expected an array, got " + jsonTypeName(kids));
            for (std::size_t i = 0; i < kids.size(); ++i) {
                Scope si(*this, std::to_string(i));
                // The result can be dropped because buildObject links the child to its parent
                // itself.
                buildObject(kids[i], &obj->transform(), depth + 1);
            }
        }
        // Children keep their flag now; the root's is the caller's to apply.
        if (rootActive)
            *rootActive = active;
        else
            obj->setActiveFlag(active);
        return obj;
    }

    // Creates a component by its registered type name, attaches it, then fills its fields. Fields
    // not mentioned in the JSON keep the values the component was created with.
    void buildComponent(const nlohmann::json& j, GameObject& obj) {
        if (!j.is_object()) fail("expected a component object, got " + jsonTypeName(j));
        if (!j.contains("type") || !j["type"].is_string()) fail("a component needs a \"type\" name");
        std::string typeName = j["type"].get<std::string>();
        const TypeInfo* t = Registry::find(typeName);
        if (!t) {
            Scope s(*this, "type");
            fail("unknown component type '" + Json::brief(std::string_view(typeName)) + "'");
        }
        // A type can be registered without a factory; such a type is known by name but cannot be
        // listed under "components".
        if (!t->create) {
            Scope s(*this, "type");
            fail("component type '" + Json::brief(std::string_view(typeName)) + "' cannot be created from a layout");
        }
        std::unique_ptr<Component> c = t->create();
        // Ownership moves to the object on attach, so this pointer is kept to go on filling in the
        // component.
        Component* raw = c.get();
        obj.attach(std::move(c));
        // The skipped keys belong to the component entry itself. "enabled" is read separately
        // below and stored straight into the flag.
        readFields(j, *raw, *t, {"type", "enabled", "comment"});
        if (j.contains("enabled")) {
            Scope s(*this, "enabled");
            bool e = true;
            FieldCodec<bool>::read(j["enabled"], *this, e);
            raw->enabled_ = e;
        }
    }

    // Goes by the keys present in the JSON, not by the type's field list. That is why the same
    // method serves both new components and overrides: what is not mentioned stays as it was.
    void readFields(const nlohmann::json& j, Component& c, const TypeInfo& t, const std::set<std::string>& skip) {
        for (auto& [k, v] : j.items()) {
            if (skip.count(k)) continue;
            Scope s(*this, k);
            const FieldInfo* f = t.findField(k);
            if (!f) fail("unknown field '" + Json::brief(std::string_view(k)) + "' of " + t.name);
            f->read(c, v, *this);
        }
    }

    // Applies the "set" entries in list order, so a later entry wins where two change the same
    // field. Each entry picks an object by path, then one component on it by type.
    void applyOverrides(const nlohmann::json& list, GameObject* root) {
        if (!list.is_array()) fail("expected an array, got " + jsonTypeName(list));
        for (std::size_t i = 0; i < list.size(); ++i) {
            Scope si(*this, std::to_string(i));
            const auto& o = list[i];
            if (!o.is_object()) fail("expected an object, got " + jsonTypeName(o));
            for (auto& [k, v] : o.items())
                if (k != "path" && k != "component" && k != "fields" && k != "comment") {
                    Scope s(*this, k);
                    fail("unknown key '" + Json::brief(std::string_view(k)) + "' (expected path, component, fields)");
                }
            std::string path;
            if (o.contains("path")) {
                Scope s(*this, "path");
                FieldCodec<std::string>::read(o["path"], *this, path);
            }
            GameObject* target = root;
            // Without a path, or with "" or ".", the target stays the instance root.
            if (!path.empty() && path != ".") {
                Transform* t = root->transform().find(path);
                if (!t) {
                    Scope s(*this, "path");
                    fail("no object at path '" + Json::brief(std::string_view(path)) + "' in the template");
                }
                target = &t->gameObject();
            }
            if (!o.contains("component") || !o["component"].is_string()) fail("an override needs a \"component\" name");
            std::string typeName = o["component"].get<std::string>();
            const TypeInfo* ti = Registry::find(typeName);
            Component* comp = nullptr;
            if (ti)
                for (auto& c : target->components_) {
                    const Component& each = *c;
                    // Compares the exact dynamic type, so a component of a derived class is not
                    // found under its base's name. The loop does not stop at a match: with two
                    // components of the same type, the later one is changed.
                    if (std::type_index(typeid(each)) == ti->type) comp = c.get();
                }
            // An unregistered type name and a component the object lacks both end here with the
            // same message.
            if (!comp) {
                Scope s(*this, "component");
                fail("object '" + target->name() + "' has no " + typeName + " component");
            }
            if (o.contains("fields")) {
                Scope s(*this, "fields");
                if (!o["fields"].is_object()) fail("expected an object, got " + jsonTypeName(o["fields"]));
                readFields(o["fields"], *comp, *ti, {"enabled"});
                if (o["fields"].contains("enabled")) {
                    Scope s2(*this, "enabled");
                    FieldCodec<bool>::read(o["fields"]["enabled"], *this, comp->enabled_);
                }
            }
        }
    }

    // Finds a reference's target, or null. With a base the path is relative to it; without one the
    // first part must name a root built by this builder.
    GameObject* lookup(const std::string& path, GameObject* base) const {
        if (base) {
            if (path.empty() || path == ".") return base;
            Transform* t = base->transform().find(path);
            return t ? &t->gameObject() : nullptr;
        }
        std::size_t slash = path.find('/');
        // For "Root/Child/Leaf" the slash is at 4, so first is "Root" and the search below it uses
        // "Child/Leaf". Without a slash the whole path is the root's name.
        std::string first = path.substr(0, slash);
        for (GameObject* r : roots_) {
            if (r->name() != first) continue;
            if (slash == std::string::npos) return r;
            // A root that matches by name but lacks the rest of the path does not end the search;
            // another root of the same name may have it.
            if (Transform* t = r->transform().find(path.substr(slash + 1))) return &t->gameObject();
        }
        return nullptr;
    }

    // Needs the complete tree. Errors use the position saved with each reference instead of
    // fail(), since the current path no longer points at the field.
    void resolve() {
        for (auto& p : pending_) {
            GameObject* target = lookup(p.path, p.base);
            if (!target)
                throw LayoutError(p.where + ": no object at path '" + Json::brief(std::string_view(p.path)) + "'");
            std::string err = p.assign(target);
            if (!err.empty()) throw LayoutError(p.where + ": '" + Json::brief(std::string_view(p.path)) + "': " + err);
        }
        pending_.clear();
    }

    Scene& scene_;
    std::vector<GameObject*> roots_;
    std::vector<Pending> pending_;
    GameObject* refBase_ = nullptr;

public:
    // Applies a built root's active flag; wakes the tree when that makes it active.
    static void activate(GameObject* root, bool active) {
        root->setActiveFlag(active);
        // Under an inactive parent the flag is stored but nothing wakes here.
        if (root->activeInHierarchy()) root->propagateActivation(true);
    }
};

namespace Layout {

// The length test needs at least one character before the extension: "a.json" is a path, ".json"
// alone is not. The comparison is case-sensitive.
bool isLayoutPath(const std::string& name) { return name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0; }

void buildScene(const nlohmann::json& doc, const std::string& fileLabel, Scene& scene) {
    LayoutBuilder b(fileLabel, scene);
    b.buildScene(doc);
}

namespace {
// "level1" becomes scenes/level1.json under the content root. A name ending in ".json" is used as
// the path exactly as given.
std::filesystem::path sceneFile(const std::string& name) {
    if (isLayoutPath(name)) return name;
    if (!safeName(name)) throw LayoutError("bad scene name '" + Json::brief(std::string_view(name)) + "'");
    return Assets::contentRoot() / "scenes" / (name + ".json");
}
} // namespace

void loadSceneFile(const std::string& name, Scene& scene) {
    std::filesystem::path file = sceneFile(name);
    buildScene(readJsonFile(file), Json::briefPath(file.string()), scene);
}

// Stops at the first problem. Only the presence of each scene file is tested; its contents are not
// read until the scene loads.
std::string checkBuildList(const std::vector<std::string>& buildList, std::size_t minimum) {
    if (buildList.size() < minimum)
        return "setting 'buildScenes' needs at least " + std::to_string(minimum) + " scenes, got " +
               std::to_string(buildList.size());
    for (const std::string& name : buildList) {
        try {
            std::error_code ec;
            // The error_code overload makes a file system error count as a missing scene instead
            // of throwing an exception the handler below does not catch.
            if (!std::filesystem::is_regular_file(sceneFile(name), ec))
                return "setting 'buildScenes': no scene named '" + Json::brief(std::string_view(name)) + "'";
        } catch (const LayoutError& e) {
            return std::string("setting 'buildScenes': ") + e.what();
        }
    }
    return "";
}

SceneSource sceneSource(std::vector<std::string> buildList) {
    SceneSource s;
    s.buildList = std::move(buildList);
    // An empty string means success. Only LayoutError is translated; other exceptions pass through
    // to the caller.
    s.load = [](const std::string& name, Scene& into) -> std::string {
        try {
            loadSceneFile(name, into);
            return "";
        } catch (const LayoutError& e) {
            return e.what();
        }
    };
    return s;
}

namespace {
// Building is the check: nested templates are loaded on the way and go through the same trial. The
// built tree is thrown away with the scratch engine, and only the JSON data goes into the result.
Template checkedTemplate(std::shared_ptr<TemplateData> data) {
    // A trial build in a scratch engine: every type, field, value, reference and nested
    // template is checked now, without waking anything.
    {
        Engine scratch;
        LayoutBuilder b(data->file, scratch.activeScene());
        bool active = true;
        GameObject* root = b.buildTemplate(*data, nullptr, active);
        // Checks run in key order on a root that has not been activated, and the first complaint
        // rejects the template.
        for (const auto& [key, check] : templateChecks())
            if (std::string why = check(*root, data->name); !why.empty()) throw LayoutError(data->file + ": " + why);
    }
    return Template(std::move(data));
}
} // namespace

Template loadTemplate(const std::string& name) {
    // A cached template is returned without looking at the disk. An edited file, or a check
    // declared later, takes effect only after clearTemplateCache.
    if (auto it = templateCache().find(name); it != templateCache().end()) return it->second;
    if (!safeName(name)) throw LayoutError("bad template name '" + Json::brief(std::string_view(name)) + "'");
    std::filesystem::path file = Assets::contentRoot() / "templates" / (name + ".json");
    std::string label = Json::briefPath(file.string());
    if (!std::filesystem::exists(file))
        throw LayoutError("no template named '" + Json::brief(std::string_view(name)) + "' (" + label + ")");
    // If A contains B and B contains A, loading A starts the trial build that loads B, whose own
    // trial asks for A again. A is not cached yet but is in the set, so the load fails here
    // instead of recursing without end.
    if (templatesLoading().count(name))
        throw LayoutError(label + ": template '" + Json::brief(std::string_view(name)) + "' contains itself");
    templatesLoading().insert(name);
    try {
        auto data = std::make_shared<TemplateData>();
        data->name = name;
        data->file = label;
        data->object = readJsonFile(file);
        Template t = checkedTemplate(std::move(data));
        templatesLoading().erase(name);
        // Reached only after the trial build has passed, so a template that failed is not cached.
        templateCache()[name] = t;
        return t;
    } catch (...) {
        // The name must leave the set on failure too; otherwise a later attempt would be reported
        // as a template containing itself.
        templatesLoading().erase(name);
        throw;
    }
}

// The result does not enter the cache, so layouts cannot refer to it by this name. The name serves
// messages, the template checks and the names of clones.
Template parseTemplate(const nlohmann::json& object, const std::string& name) {
    auto data = std::make_shared<TemplateData>();
    data->name = name;
    data->file = "template '" + Json::brief(std::string_view(name)) + "'";
    data->object = object;
    return checkedTemplate(std::move(data));
}

void clearTemplateCache() { templateCache().clear(); }

void declareTemplateCheck(const std::string& key,
                          std::function<std::string(const GameObject&, const std::string&)> check) {
    templateChecks()[key] = std::move(check);
}

void declareSceneSetting(const std::string& key, std::function<void(const nlohmann::json&, LoadContext&)> check) {
    sceneSettings()[key] = std::move(check);
}

} // namespace Layout

// The position and rotation are in world space, also when a parent is given. Returns null after a
// log line if the build fails.
GameObject* instantiate(const Template& t, Vector3 position, Quaternion rotation, Transform* parent) {
    if (!t) {
        Log::error("instantiate: the template is missing");
        return nullptr;
    }
    // A parent decides the scene, so the new tree ends up in the same one.
    Scene& scene = parent ? parent->gameObject().scene() : Engine::current().activeScene();
    LayoutBuilder b(t.data()->file, scene);
    bool active = true;
    GameObject* root = nullptr;
    try {
        root = b.buildTemplate(*t.data(), parent, active);
    } catch (const LayoutError& e) {
        Log::error(std::string("instantiate: ") + e.what());
        return nullptr;
    }
    // Name and placement are set before activation, so code that runs on waking sees the final
    // values. A template "Bird" gives "Bird(Clone)", whatever name its file has.
    root->setName(t.name() + "(Clone)");
    root->transform().setPosition(position);
    root->transform().setRotation(rotation);
    LayoutBuilder::activate(root, active);
    return root;
}

GameObject* instantiate(const Template& t, Transform* parent) {
    if (!t) {
        Log::error("instantiate: the template is missing");
        return nullptr;
    }
    // The root's own placement, as the template file gives it (local to the parent).
    Quaternion r;
    Vector3 p;
    const auto& o = t.data()->object;
    if (o.contains("position") && o["position"].is_array() && o["position"].size() == 3)
        p = {o["position"][0].get<float>(), o["position"][1].get<float>(), o["position"][2].get<float>()};
    if (o.contains("rotation") && o["rotation"].is_array() && o["rotation"].size() == 3)
        r = Quaternion::euler(o["rotation"][0].get<float>(), o["rotation"][1].get<float>(),
                              o["rotation"][2].get<float>());
    // The file's placement is local, while the other overload expects world space. Under an
    // unrotated, unscaled parent at (10, 0, 0), a position of [0, 0, 5] becomes (10, 0, 5).
    if (parent) {
        p = parent->transformPoint(p);
        r = parent->rotation() * r;
    }
    return instantiate(t, p, r, parent);
}

} // namespace engine
