// The stable device identifier in the user's data folder.
#include "framework/remote/DeviceIdentifier.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/prefs/Preferences.h"

namespace gd::DeviceIdentifier {

namespace {
// The first call to get() draws 32 random hex digits and stores them as one line; later calls
// return that line while it passes the check here. An empty, shortened or upper-case line fails it
// and is replaced by a new identifier.
bool looksValid(const std::string& id) {
    if (id.size() != 32) return false;
    for (char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

std::string makeIdentifier() {
    std::random_device rd;
    std::ostringstream out;
    static const char* hex = "0123456789abcdef";
    // Masking keeps four bits, an index from 0 to 15, so 32 digits carry 128 bits.
    for (int i = 0; i < 32; ++i) out << hex[rd() & 15u];
    return out.str();
}
} // namespace

std::string path() {
    std::string folder = engine::userDataFolder();
    return folder.empty() ? std::string() : folder + "/device-id";
}

std::string get() {
    std::string file = path();
    if (file.empty()) return "";
    {
        std::ifstream in(file, std::ios::binary);
        std::string id;
        if (in && std::getline(in, id) && looksValid(id)) return id;
    }
    std::string id = makeIdentifier();
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << id << '\n';
    // Closing flushes the buffer, so a failed write shows in the stream state before the
    // identifier is returned.
    out.close();
    if (!out) {
        engine::Log::warning("device identifier file '" + file + "' cannot be written");
        return "";
    }
    engine::Log::debug("device identifier made and stored in " + file);
    return id;
}

} // namespace gd::DeviceIdentifier
