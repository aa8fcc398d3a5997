// engine::Files on Windows: paths are UTF-16, converted from and to UTF-8 by the system; the
// bounded reader and the replacing writer on CreateFileW, ReadFile, WriteFile, FlushFileBuffers
// and MoveFileExW.
#include "engine/core/Files.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>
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

struct Handle {
    HANDLE h = INVALID_HANDLE_VALUE;
    ~Handle() {
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
};

// The system's words for CODE, without the line break and full stop it ends them with.
std::string describe(DWORD code) {
    wchar_t* message = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   code, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    std::string why = message ? fromWide(message) : "error " + std::to_string(code);
    LocalFree(message);
    while (!why.empty() && (why.back() == '\n' || why.back() == '\r' || why.back() == '.')) why.pop_back();
    return why;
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

// Something other than a regular file stands at FILE: a folder, a link (a reparse point) or a
// device.
bool notRegularThere(const std::filesystem::path& file) {
    const DWORD attributes = GetFileAttributesW(file.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    return (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) != 0;
}

// A scanner or indexer that has the old file open for a moment makes the replace fail with access
// denied or a sharing violation; it is tried again for up to about half a second.
bool moveOver(const std::filesystem::path& from, const std::filesystem::path& to, DWORD& code) {
    for (int attempt = 0;; ++attempt) {
        if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
        code = GetLastError();
        if ((code != ERROR_ACCESS_DENIED && code != ERROR_SHARING_VIOLATION) || attempt == 10) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

} // namespace

ReadResult readRegular(const std::filesystem::path& file, std::size_t maxBytes) {
    auto fail = [](ReadError e, std::string message) {
        ReadResult failed;
        failed.error = e;
        failed.message = std::move(message);
        return failed;
    };
    // Backup semantics open a folder too, so that it is told for what it is.
    Handle f{CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)};
    if (f.h == INVALID_HANDLE_VALUE) return fail(ReadError::CannotOpen, "cannot read the file");
    // A pipe, a console or a device such as NUL is no file on a disk.
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(f.h) != FILE_TYPE_DISK) return fail(ReadError::NotRegular, "not a regular file");
    if (!GetFileInformationByHandle(f.h, &info)) return fail(ReadError::CannotOpen, "cannot read the file");
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return fail(ReadError::NotRegular, "not a regular file");
    const std::uint64_t size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
    if (size > maxBytes) return fail(ReadError::TooLarge, "larger than " + std::to_string(maxBytes) + " bytes");
    // One byte past its size shows a file that grew since it was looked at.
    std::string text(static_cast<std::size_t>(size) + 1, '\0');
    std::size_t got = 0;
    while (got < text.size()) {
        DWORD n = 0;
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(text.size() - got, 1u << 30));
        if (!ReadFile(f.h, text.data() + got, want, &n, nullptr))
            return fail(ReadError::CannotOpen, "cannot read the file");
        if (n == 0) break;
        got += n;
    }
    if (got > size) return fail(ReadError::Changed, "changed while it was read");
    text.resize(got);
    ReadResult r;
    r.bytes = std::move(text);
    return r;
}

std::string writeReplacing(const std::filesystem::path& file, std::string_view bytes) {
    if (notRegularThere(file)) return "exists and is not a regular file";
    std::filesystem::path folder = file.parent_path();
    if (folder.empty()) folder = L".";
    // CREATE_NEW under a random name: nothing planted there is followed or written into.
    std::random_device random;
    std::filesystem::path tmp;
    Handle f;
    for (int attempt = 0; attempt < 16 && f.h == INVALID_HANDLE_VALUE; ++attempt) {
        tmp = folder / (L"." + file.filename().native() + L"." + std::to_wstring(random()) + L".tmp");
        f.h = CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (f.h == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
            return "cannot create a file beside it (" + describe(GetLastError()) + ")";
    }
    if (f.h == INVALID_HANDLE_VALUE) return "cannot create a file beside it (every name tried was taken)";
    const bool ok = writeAll(f.h, bytes) && FlushFileBuffers(f.h);
    CloseHandle(f.h);
    f.h = INVALID_HANDLE_VALUE;
    if (!ok) {
        DeleteFileW(tmp.c_str());
        return "cannot write it";
    }
    // Looked at again just before the move, which replaces a link rather than its target.
    if (notRegularThere(file)) {
        DeleteFileW(tmp.c_str());
        return "exists and is not a regular file";
    }
    DWORD code = 0;
    if (!moveOver(tmp, file, code)) {
        DeleteFileW(tmp.c_str());
        return "cannot replace it (" + describe(code) + ")";
    }
    return "";
}

} // namespace engine::Files
