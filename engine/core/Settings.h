// Program settings: content/settings.json holds every known key with its default value; an
// override file (--settings) may change values. A key the defaults do not have is reported; a
// value of another JSON type than the default's is an error.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine::Settings {

// Returns an error message, or "" on success; unknown override keys go to `warnings`.
std::string load(const std::filesystem::path& defaults, const std::filesystem::path& overrides,
                 std::vector<std::string>& warnings);
// Replaces every setting (tests).
void reset(nlohmann::json values);
const nlohmann::json& all();

std::string getString(const std::string& key, const std::string& fallback = "");
int getInt(const std::string& key, int fallback = 0);
float getFloat(const std::string& key, float fallback = 0.0f);
bool getBool(const std::string& key, bool fallback = false);
std::vector<std::string> getStringList(const std::string& key);
void set(const std::string& key, nlohmann::json value);

} // namespace engine::Settings
