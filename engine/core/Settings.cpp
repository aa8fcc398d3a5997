// Settings store: the defaults file defines the schema (its keys and their JSON types).
#include "engine/core/Settings.h"

#include <fstream>
#include <sstream>

namespace engine::Settings {

namespace {
nlohmann::json& values() {
    static nlohmann::json v = nlohmann::json::object();
    return v;
}

std::string readObject(const std::filesystem::path& file, nlohmann::json& out) {
    std::ifstream f(file, std::ios::binary);
    if (!f) return file.string() + ": cannot read the settings file";
    std::ostringstream ss;
    ss << f.rdbuf();
    try {
        out = nlohmann::json::parse(ss.str());
    } catch (const nlohmann::json::parse_error& e) {
        return file.string() + ": not valid JSON (byte " + std::to_string(e.byte) + ")";
    }
    if (!out.is_object()) return file.string() + ": expected a JSON object of settings";
    return "";
}

bool sameKind(const nlohmann::json& a, const nlohmann::json& b) {
    if (a.is_number() && b.is_number()) return !(a.is_number_integer() && b.is_number_float());
    return a.type() == b.type();
}
} // namespace

std::string load(const std::filesystem::path& defaults, const std::filesystem::path& overrides,
                 std::vector<std::string>& warnings) {
    nlohmann::json base;
    if (std::string err = readObject(defaults, base); !err.empty()) return err;
    if (!overrides.empty()) {
        nlohmann::json over;
        if (std::string err = readObject(overrides, over); !err.empty()) return err;
        for (auto& [k, v] : over.items()) {
            if (!base.contains(k)) {
                warnings.push_back(overrides.string() + ": unknown setting '" + k + "' (ignored)");
                continue;
            }
            if (!sameKind(base[k], v))
                return overrides.string() + ": setting '" + k + "' should be like " + base[k].dump() + ", got " + v.dump();
            base[k] = v;
        }
    }
    values() = std::move(base);
    return "";
}

void reset(nlohmann::json v) { values() = std::move(v); }
const nlohmann::json& all() { return values(); }

std::string getString(const std::string& key, const std::string& fallback) {
    auto it = values().find(key);
    return (it != values().end() && it->is_string()) ? it->get<std::string>() : fallback;
}

int getInt(const std::string& key, int fallback) {
    auto it = values().find(key);
    return (it != values().end() && it->is_number_integer()) ? it->get<int>() : fallback;
}

float getFloat(const std::string& key, float fallback) {
    auto it = values().find(key);
    return (it != values().end() && it->is_number()) ? it->get<float>() : fallback;
}

bool getBool(const std::string& key, bool fallback) {
    auto it = values().find(key);
    return (it != values().end() && it->is_boolean()) ? it->get<bool>() : fallback;
}

std::vector<std::string> getStringList(const std::string& key) {
    std::vector<std::string> out;
    auto it = values().find(key);
    if (it == values().end() || !it->is_array()) return out;
    for (auto& e : *it)
        if (e.is_string()) out.push_back(e.get<std::string>());
    return out;
}

void set(const std::string& key, nlohmann::json value) { values()[key] = std::move(value); }

} // namespace engine::Settings
