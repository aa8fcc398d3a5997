// The in-memory preference store: a map from key to one typed value, guarded by a mutex.
#include "engine/prefs/PreferenceStore.h"

namespace engine {

// Returns a copy made under the lock, so the result stays valid when another thread changes the
// key. Types are never converted: a key holding the integer 5, read as a float with default 1.5,
// gives 1.5.
template <class T>
T MemoryPreferenceStore::get(std::string_view key, T defaultValue) const {
    std::lock_guard lock(mutex_);
    // The map's std::less<> comparator lets a string_view be looked up without building a
    // std::string.
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const T* value = std::get_if<T>(&it->second);
    return value ? *value : defaultValue;
}

// Search and write share one lock, so no other thread can add or remove the key between them.
void MemoryPreferenceStore::put(std::string_view key, Value value) {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) {
        values_.emplace(std::string(key), std::move(value));
    } else {
        // Assigning the variant replaces the held type along with the value.
        it->second = std::move(value);
    }
}

std::int32_t MemoryPreferenceStore::getInt(std::string_view key, std::int32_t defaultValue) const {
    return get<std::int32_t>(key, defaultValue);
}

float MemoryPreferenceStore::getFloat(std::string_view key, float defaultValue) const {
    return get<float>(key, defaultValue);
}

std::string MemoryPreferenceStore::getString(std::string_view key, std::string_view defaultValue) const {
    // T must be exactly a type in Value, so the default is copied into a std::string to match.
    return get<std::string>(key, std::string(defaultValue));
}

void MemoryPreferenceStore::setInt(std::string_view key, std::int32_t value) { put(key, value); }

void MemoryPreferenceStore::setFloat(std::string_view key, float value) { put(key, value); }

// The store needs its own copy because the caller's view may not outlive the call.
void MemoryPreferenceStore::setString(std::string_view key, std::string_view value) { put(key, std::string(value)); }

bool MemoryPreferenceStore::hasKey(std::string_view key) const {
    std::lock_guard lock(mutex_);
    return values_.find(key) != values_.end();
}

void MemoryPreferenceStore::deleteKey(std::string_view key) {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it != values_.end()) values_.erase(it);
}

void MemoryPreferenceStore::deleteAll() {
    std::lock_guard lock(mutex_);
    values_.clear();
}

std::size_t MemoryPreferenceStore::size() const {
    std::lock_guard lock(mutex_);
    return values_.size();
}

} // namespace engine
