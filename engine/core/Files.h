// Files that come from outside or must never be left half written: a bounded reader that takes
// only regular files, and a writer that replaces a file whole through a private temporary one.
// And the names of files: the engine's text is UTF-8 everywhere, while a path keeps the
// platform's own form (bytes on POSIX, UTF-16 on Windows); fromUtf8 and utf8 are where the two
// meet. A std::filesystem::path made from a std::string, or its string(), goes through the C
// library's narrow code page on Windows instead: names outside it come out wrong or throw.
// FilesPosix.cpp and FilesWindows.cpp.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine::Files {

enum class ReadError { None, CannotOpen, NotRegular, TooLarge, Changed };

struct ReadResult {
    std::optional<std::string> bytes;
    ReadError error = ReadError::None;
    // What went wrong in a few words ("not a regular file", "larger than 8388608 bytes"), without
    // the path; empty on success.
    std::string message;
};

// Reads a whole regular file of at most `maxBytes`. The file is opened without blocking and
// looked at before a byte is read, so a pipe, a device or a folder is refused at once (a FIFO
// never hangs the reader and /dev/zero never fills the memory).
ReadResult readRegular(const std::filesystem::path& file, std::size_t maxBytes);

// Writes `bytes` to `file`, replacing it whole or not at all: into a temporary file created
// exclusively, under an unpredictable name, beside it (never through a planted link), synced,
// then moved over `file` in one step (rename(2) on POSIX; MoveFileExW with REPLACE_EXISTING and
// WRITE_THROUGH on Windows, atomic on NTFS). Refuses when `file` exists and is not a regular
// file (a link, a device, a folder). Returns "" or what went wrong, without the path.
std::string writeReplacing(const std::filesystem::path& file, std::string_view bytes);

// The path that the UTF-8 TEXT names (a command-line argument, a setting, a folder read from the
// environment). On Windows invalid UTF-8 becomes U+FFFD; POSIX names are bytes, kept as given.
std::filesystem::path fromUtf8(std::string_view text);
// PATH as UTF-8 text, for messages and for the libraries that take UTF-8 file names (SDL, SQLite,
// stb). Never throws: what cannot be told in UTF-8 (a lone UTF-16 surrogate) becomes U+FFFD.
std::string utf8(const std::filesystem::path& path);

#if defined(_WIN32)
// UTF-8 and the Windows API's UTF-16, with U+FFFD for what is invalid in either.
std::wstring toWide(std::string_view text);
std::string fromWide(std::wstring_view text);
#endif

} // namespace engine::Files
