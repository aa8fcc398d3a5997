// Settings store: the defaults file defines the schema (its keys and their JSON types).
#include "engine/core/Settings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/core/Json.h"

namespace engine::Settings {

namespace {
nlohmann::json& values() {
    static nlohmann::json v = nlohmann::json::object();
    return v;
}

// Settings files are small; this bounds what a wrong path (a device, a huge file) can cost.
constexpr std::size_t kMaxSettingsBytes = 1u << 20;
// Unknown keys reported one by one before the rest are only counted.
constexpr std::size_t kUnknownKeysListed = 5;

std::string readObject(const std::filesystem::path& file, nlohmann::json& out) {
    std::string error;
    auto doc = Json::readFile(file, error, kMaxSettingsBytes);
    if (!doc) return error;
    if (!doc->is_object()) return Json::briefPath(file.string()) + ": expected a JSON object of settings";
    out = std::move(*doc);
    return "";
}

// `b` may replace `a`: the same JSON type (an integer where a number is expected is fine); an
// array's elements must all be like the default's first element.
bool sameKind(const nlohmann::json& a, const nlohmann::json& b) {
    if (a.is_number() && b.is_number()) return !(a.is_number_integer() && b.is_number_float());
    if (a.is_array() && b.is_array() && !a.empty())
        return std::all_of(b.begin(), b.end(), [&](const nlohmann::json& e) { return sameKind(a.front(), e); });
    return a.type() == b.type();
}
} // namespace

std::string load(const std::filesystem::path& defaults, const std::filesystem::path& overrides,
                 std::vector<std::string>& warnings) {
    nlohmann::json base;
    if (std::string err = readObject(defaults, base); !err.empty()) return err;
    if (!overrides.empty()) {
        const std::string label = Json::briefPath(overrides.string());
        nlohmann::json over;
        if (std::string err = readObject(overrides, over); !err.empty()) return err;
        std::size_t unknown = 0;
        for (auto& [k, v] : over.items()) {
            if (!base.contains(k)) {
                if (++unknown <= kUnknownKeysListed)
                    warnings.push_back(label + ": unknown setting '" + Json::brief(std::string_view(k)) +
                                       "' (ignored)");
                continue;
            }
            if (!sameKind(base[k], v))
                return label + ": setting '" + k + "' should be like " + Json::brief(base[k]) + ", got " +
                       Json::brief(v);
            base[k] = v;
        }
        if (unknown > kUnknownKeysListed)
            warnings.push_back(label + ": " + std::to_string(unknown - kUnknownKeysListed) +
                               " more unknown settings (ignored)");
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
    if (it == values().end() || !it->is_number_integer()) return fallback;
    // A whole number past the range of int is not this setting's value.
    if (it->is_number_unsigned()) {
        auto u = it->get<std::uint64_t>();
        return u <= static_cast<std::uint64_t>(std::numeric_limits<int>::max()) ? static_cast<int>(u) : fallback;
    }
    auto v = it->get<std::int64_t>();
    return (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) ? static_cast<int>(v)
                                                                                          : fallback;
}

float getFloat(const std::string& key, float fallback) {
    auto it = values().find(key);
    if (it == values().end() || !it->is_number()) return fallback;
    double v = it->get<double>();
    return std::isfinite(v) && std::fabs(v) <= std::numeric_limits<float>::max() ? static_cast<float>(v) : fallback;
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
