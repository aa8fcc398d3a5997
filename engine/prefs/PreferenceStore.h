// The preference store interface (integers, floats and texts by key) and the in-memory store
// that serves tests and stands in whenever no preferences file can be used.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

// A key holds exactly one value of one type. Reading it as another type gives the caller's
// default, as does reading a key that is absent; writing a key with another type replaces
// both its value and its type. Keys are compared byte for byte (case-sensitive) and may hold
// any bytes, including quotes and NULs. Implementations are safe to call from any thread.
class PreferenceStore {
public:
    virtual ~PreferenceStore() = default;

    virtual std::int32_t getInt(std::string_view key, std::int32_t defaultValue = 0) const = 0;
    virtual float getFloat(std::string_view key, float defaultValue = 0.f) const = 0;
    virtual std::string getString(std::string_view key, std::string_view defaultValue = {}) const = 0;

    virtual void setInt(std::string_view key, std::int32_t value) = 0;
    virtual void setFloat(std::string_view key, float value) = 0;
    virtual void setString(std::string_view key, std::string_view value) = 0;

    // True when the key holds a value of any type.
    virtual bool hasKey(std::string_view key) const = 0;
    // Removing an absent key does nothing.
    virtual void deleteKey(std::string_view key) = 0;
    virtual void deleteAll() = 0;
};

// Keeps the values in a map for the life of the object; nothing persists.
class MemoryPreferenceStore final : public PreferenceStore {
public:
    std::int32_t getInt(std::string_view key, std::int32_t defaultValue = 0) const override;
    float getFloat(std::string_view key, float defaultValue = 0.f) const override;
    std::string getString(std::string_view key, std::string_view defaultValue = {}) const override;

    void setInt(std::string_view key, std::int32_t value) override;
    void setFloat(std::string_view key, float value) override;
    void setString(std::string_view key, std::string_view value) override;

    bool hasKey(std::string_view key) const override;
    void deleteKey(std::string_view key) override;
    void deleteAll() override;

    // Number of keys held, of any type.
    std::size_t size() const;

private:
    using Value = std::variant<std::int32_t, float, std::string>;

    template <class T>
    T get(std::string_view key, T defaultValue) const;
    void put(std::string_view key, Value value);

    mutable std::mutex mutex_;
    std::map<std::string, Value, std::less<>> values_;
};

} // namespace engine
