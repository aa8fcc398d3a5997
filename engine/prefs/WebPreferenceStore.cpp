// The browser's preference store on local storage (through small JavaScript functions).
#include "engine/prefs/WebPreferenceStore.h"

#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "engine/core/Log.h"
#include "engine/prefs/Preferences.h"

// Each returns 1 when local storage took the change, 0 when it refused (blocked, full).
// clang-format off
EM_JS(int, gd_storage_set, (const char* key, const char* value), {
    try {
        // Full or blocked storage shows up as an exception, and merely reading window.localStorage
        // can throw, so that access has to stay inside the try.
        window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
        return 1;
    } catch (e) {
        return 0;
    }
});
// clang-format on
// clang-format off
EM_JS(int, gd_storage_remove, (const char* key), {
    try {
        // Removing a name that is not there does not throw, so deleting an absent key counts as
        // success.
        window.localStorage.removeItem(UTF8ToString(key));
        return 1;
    } catch (e) {
        return 0;
    }
});
// clang-format on
// Removes every entry whose name starts with PREFIX.
// clang-format off
EM_JS(int, gd_storage_remove_all, (const char* prefix), {
    try {
        const p = UTF8ToString(prefix);
        // Names are collected before anything is removed, because each removal changes the length
        // and the indexes, and a single loop would skip entries.
        const names = [];
        for (let i = 0; i < window.localStorage.length; ++i) {
            const k = window.localStorage.key(i);
            if (k.startsWith(p)) names.push(k);
        }
        names.forEach(k => window.localStorage.removeItem(k));
        return 1;
    } catch (e) {
        return 0;
    }
});
// clang-format on
// "<name without PREFIX>=<value>\n" for each entry of PREFIX, in memory from malloc (the caller
// frees it), or null without local storage.
// clang-format off
EM_JS(char*, gd_storage_load, (const char* prefix), {
    try {
        const p = UTF8ToString(prefix);
        let out = "";
        for (let i = 0; i < window.localStorage.length; ++i) {
            const k = window.localStorage.key(i);
            // Names and values written by this store hold only hex digits, numbers and a type
            // mark, so neither "=" nor a newline can appear inside them and split an entry.
            if (k.startsWith(p)) out += k.substring(p.length) + "=" + window.localStorage.getItem(k) + "\n";
        }
        // lengthBytesUTF8 leaves out the terminating zero, hence the extra byte; with no matching
        // entry the result is an empty string, not null.
        const size = lengthBytesUTF8(out) + 1;
        const ptr = _malloc(size);
        stringToUTF8(out, ptr, size);
        return ptr;
    } catch (e) {
        return 0;
    }
});
// clang-format on

namespace engine {

namespace {

// Writes two lowercase digits per byte, high half first, so "ab" becomes "6162". The loop reads
// unsigned char because a negative char would index before the digit table.
std::string toHex(std::string_view bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Reverses toHex and accepts only what it writes: an odd length or an uppercase digit gives
// nullopt, while empty input gives an empty string.
std::optional<std::string> fromHex(std::string_view hex) {
    if (hex.size() % 2) return std::nullopt;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    std::string out;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int hi = nibble(hex[i]), lo = nibble(hex[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
    }
    return out;
}

// Reads one "i:", "f:" or "s:" value into the store; false when it is not one.
bool decodeInto(MemoryPreferenceStore& values, const std::string& key, std::string_view value) {
    // A bare "s:" passes and means an empty text; a bare "i:" or "f:" is refused below by the
    // empty body test.
    if (value.size() < 2 || value[1] != ':') return false;
    std::string body(value.substr(2));
    char* end = nullptr;
    switch (value[0]) {
    case 'i': {
        long n = std::strtol(body.c_str(), &end, 10);
        // A nonzero *end means characters were left over, so "12x" is refused rather than read as
        // 12.
        if (body.empty() || *end || n < INT32_MIN || n > INT32_MAX) return false;
        values.setInt(key, static_cast<std::int32_t>(n));
        return true;
    }
    case 'f': {
        float f = std::strtof(body.c_str(), &end);
        if (body.empty() || *end) return false;
        values.setFloat(key, f);
        return true;
    }
    case 's': {
        std::optional<std::string> text = fromHex(body);
        if (!text) return false;
        values.setString(key, *text);
        return true;
    }
    default: return false;
    }
}

} // namespace

std::unique_ptr<PreferenceStore> WebPreferenceStore::open(const std::string& name) {
    std::unique_ptr<WebPreferenceStore> s(new WebPreferenceStore(name));
    // Values go straight into values_, not through the setters, so loading writes nothing back to
    // local storage.
    char* all = gd_storage_load(s->prefix_.c_str());
    if (!all) {
        Log::error("prefs: the browser's local storage cannot be read; preferences will not persist");
        // Keeps failed() quiet later, since the player's log already says that nothing will
        // persist.
        s->warned_ = true;
        return s;
    }
    std::string_view rest(all);
    int unreadable = 0;
    while (!rest.empty()) {
        std::size_t nl = rest.find('\n');
        std::string_view line = rest.substr(0, nl);
        // The npos case needs its own branch: npos + 1 wraps to 0, so a last line without a
        // newline would be read again forever.
        rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
        std::size_t eq = line.find('=');
        std::optional<std::string> key = eq == std::string_view::npos ? std::nullopt : fromHex(line.substr(0, eq));
        // Without "=" the key is empty and the test stops before eq + 1 is used. "6162=i:5" stores
        // 5 under "ab".
        if (!key || !decodeInto(s->values_, *key, line.substr(eq + 1))) ++unreadable;
    }
    // rest and line point into this buffer, so it is freed only after the loop; the keys and
    // values were copied out.
    std::free(all);
    if (unreadable)
        Log::warning("prefs: " + std::to_string(unreadable) + " unreadable entries in local storage ignored");
    Log::debug("prefs: local storage '" + name + "' holds " + std::to_string(s->values_.size()) + " keys");
    return s;
}

std::int32_t WebPreferenceStore::getInt(std::string_view key, std::int32_t defaultValue) const {
    return values_.getInt(key, defaultValue);
}
float WebPreferenceStore::getFloat(std::string_view key, float defaultValue) const {
    return values_.getFloat(key, defaultValue);
}
std::string WebPreferenceStore::getString(std::string_view key, std::string_view defaultValue) const {
    return values_.getString(key, defaultValue);
}

void WebPreferenceStore::setInt(std::string_view key, std::int32_t value) {
    // Memory changes first, so a refused write is still what this session reads.
    values_.setInt(key, value);
    store(key, "i:" + std::to_string(value));
}

void WebPreferenceStore::setFloat(std::string_view key, float value) {
    values_.setFloat(key, value);
    char text[32];
    // Nine significant digits bring back exactly the same float; 0.1f is written as "0.100000001".
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    store(key, std::string("f:") + text);
}

void WebPreferenceStore::setString(std::string_view key, std::string_view value) {
    values_.setString(key, value);
    // Hex keeps zero bytes and invalid UTF-8 intact on the way through C strings and JavaScript
    // text.
    store(key, "s:" + toHex(value));
}

bool WebPreferenceStore::hasKey(std::string_view key) const { return values_.hasKey(key); }

void WebPreferenceStore::deleteKey(std::string_view key) {
    values_.deleteKey(key);
    if (!gd_storage_remove((prefix_ + toHex(key)).c_str())) failed("remove a key");
}

void WebPreferenceStore::deleteAll() {
    values_.deleteAll();
    if (!gd_storage_remove_all(prefix_.c_str())) failed("remove the keys");
}

void WebPreferenceStore::store(std::string_view key, const std::string& encoded) {
    if (!gd_storage_set((prefix_ + toHex(key)).c_str(), encoded.c_str())) failed("store a key");
}

void WebPreferenceStore::failed(const char* what) {
    // One error per store is enough; later writes still try local storage but fail silently.
    if (warned_) return;
    warned_ = true;
    Log::error(std::string("prefs: local storage refused to ") + what +
               " (blocked or full); changes this session will not persist");
}

std::unique_ptr<PreferenceStore> openPlatformPreferenceStore(const std::string& path) {
    // The path serves only as part of the entry names, and no file is opened.
    return WebPreferenceStore::open("gobbledorf:" + path);
}

} // namespace engine
