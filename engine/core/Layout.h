// Layouts: scenes and templates as JSON, built through the registry.
//
// An object:  { "name": "Egg", "tag": "Egg", "layer": 0, "active": true,
//               "position": [0, 0, 5], "rotation": [0, 90, 0], "scale": [1, 1, 1],
//               "components": [ { "type": "Spinner", "enabled": true, "_speed": 2.5 } ],
//               "children": [ ... ] }
// A template instance inside a layout: { "template": "Bird", "name": "Bird1", "position": [...],
//               "set": [ { "path": "Body", "component": "Flapper", "fields": { "_rate": 3 } } ] }
//               (name, tag, layer, active and placement override the template root's; "components"
//               and "children" are added; "path" "" or "." is the instance root.)
// A scene file: { "settings": { "gravity": [0, -9.81, 0], "ignoreLayerCollisions": [[1, 1]] },
//               "objects": [ ... ] }
// A template file (content/templates/NAME.json) is one object.
// References are object paths: in a scene "Root/Child/Leaf" from one of its roots; in a
// template relative to the template root ("." is the root itself). A key "comment" is ignored.
//
// Every error (bad JSON, unknown type/field/reference/asset/template, wrong value type) is a
// LayoutError whose message names the file and the JSON path.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Engine.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/Template.h"

namespace engine {

namespace Layout {

// Builds the objects of a scene document into `scene` (which the engine keeps inactive while
// it loads). Throws LayoutError.
void buildScene(const nlohmann::json& doc, const std::string& fileLabel, Scene& scene);
// Reads content/scenes/NAME.json and builds it; a name ending in ".json" is a file path instead
// (for developers' own layouts from the command line). Throws LayoutError.
void loadSceneFile(const std::string& name, Scene& scene);
bool isLayoutPath(const std::string& name);
// "" when the build list has at least `minimum` names and each names a scene layout that exists;
// otherwise a message saying what is wrong.
std::string checkBuildList(const std::vector<std::string>& buildList, std::size_t minimum);
// A scene source over content/scenes/ for the engine (errors become the returned message).
SceneSource sceneSource(std::vector<std::string> buildList);

// content/templates/NAME.json, parsed and checked once (a trial build), then cached.
// Throws LayoutError.
Template loadTemplate(const std::string& name);
// A template from a document in memory (tests); checked like a file.
Template parseTemplate(const nlohmann::json& object, const std::string& name);
void clearTemplateCache();

// Checks a module runs on every template when it loads, after the trial build: `check` gets the
// built root and the template's name and returns "" or what is wrong, which makes the template
// (and the layout that asked for it) fail to load. Declared once per key; a second declaration
// with the same key replaces the first.
void declareTemplateCheck(const std::string& key,
                          std::function<std::string(const GameObject& root, const std::string& name)> check);

// Scene settings a system reads ("gravity", "ambientLight"): each key must be declared, with a
// check of its value that calls ctx.fail on a bad one.
void declareSceneSetting(const std::string& key, std::function<void(const nlohmann::json&, LoadContext&)> check);

} // namespace Layout

// Builds a fresh object tree from a template. Its root is named "<template name>(Clone)".
// Returns nullptr (after a log line) for an empty template.
GameObject* instantiate(const Template& t, Vector3 position, Quaternion rotation, Transform* parent = nullptr);
// At the template root's own placement.
GameObject* instantiate(const Template& t, Transform* parent = nullptr);

} // namespace engine
