// engine::Files on Windows: paths are UTF-16, converted from and to UTF-8 by the system; the whole
// write is WriteFile, FlushFileBuffers and MoveFileExW.
#include "engine/core/Files.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace engine::Files {

std::wstring toWide(std::string_view text) {
    if (text.empty()) return {};
    // No MB_ERR_INVALID_CHARS: invalid sequences become U+FFFD.
    const int size = static_cast<int>(text.size());
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, out.data(), n);
    return out;
}

std::string fromWide(std::wstring_view text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, out.data(), n, nullptr, nullptr);
    return out;
}

std::filesystem::path fromUtf8(std::string_view text) { return std::filesystem::path(toWide(text)); }

std::string utf8(const std::filesystem::path& path) { return fromWide(path.native()); }

namespace {
std::string failure(const std::filesystem::path& path, const char* what, DWORD code) {
    wchar_t* message = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   code, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    std::string why = message ? fromWide(message) : "error " + std::to_string(code);
    LocalFree(message);
    while (!why.empty() && (why.back() == '\n' || why.back() == '\r' || why.back() == '.')) why.pop_back();
    return utf8(path) + ": " + what + ": " + why;
}

bool writeAll(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
        bytes.remove_prefix(written);
    }
    return true;
}

// A scanner or indexer that has the old file open for a moment makes the replace fail with
// access denied or a sharing violation; it is tried again for up to about half a second.
bool replace(const std::filesystem::path& from, const std::filesystem::path& to, DWORD& code) {
    for (int attempt = 0;; ++attempt) {
        if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
        code = GetLastError();
        if ((code != ERROR_ACCESS_DENIED && code != ERROR_SHARING_VIOLATION) || attempt == 10) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}
} // namespace

std::string writeWhole(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::path part = path;
    part += L".part";
    HANDLE file = CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return failure(part, "cannot create the file", GetLastError());
    std::string error;
    if (!writeAll(file, bytes))
        error = failure(part, "cannot write the file", GetLastError());
    else if (!FlushFileBuffers(file))
        error = failure(part, "cannot flush the file to the disk", GetLastError());
    CloseHandle(file);
    DWORD code = 0;
    if (error.empty() && !replace(part, path, code)) error = failure(path, "cannot replace the file", code);
    if (!error.empty()) DeleteFileW(part.c_str());
    return error;
}

} // namespace engine::Files
