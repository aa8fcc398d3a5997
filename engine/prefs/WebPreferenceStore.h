// The preference store of the browser build, kept in the page's local storage: every write is
// stored when the call returns, so closing the tab loses nothing already written.
#pragma once

#include "engine/prefs/PreferenceStore.h"

#include <memory>
#include <string>
#include <string_view>

namespace engine {

// Each key is one local storage entry named "<name>:" followed by the key's bytes in hex; its
// value is "i:<int>", "f:<float>" or "s:<the text's bytes in hex>", so keys and texts may hold any
// bytes. Entries of the same name that cannot be read are ignored (and logged) at open.
class WebPreferenceStore final : public PreferenceStore {
public:
    // Loads every entry of NAME. Without local storage (blocked, or full) the store keeps its
    // values in memory for this page's life and logs an error saying they will not persist.
    static std::unique_ptr<PreferenceStore> open(const std::string& name);

    std::int32_t getInt(std::string_view key, std::int32_t defaultValue = 0) const override;
    float getFloat(std::string_view key, float defaultValue = 0.f) const override;
    std::string getString(std::string_view key, std::string_view defaultValue = {}) const override;

    void setInt(std::string_view key, std::int32_t value) override;
    void setFloat(std::string_view key, float value) override;
    void setString(std::string_view key, std::string_view value) override;

    bool hasKey(std::string_view key) const override;
    void deleteKey(std::string_view key) override;
    void deleteAll() override;

private:
    explicit WebPreferenceStore(std::string name) : prefix_(std::move(name) + ":") {}
    void store(std::string_view key, const std::string& encoded);
    void failed(const char* what);

    std::string prefix_;
    MemoryPreferenceStore values_;
    bool warned_ = false;
};

} // namespace engine
