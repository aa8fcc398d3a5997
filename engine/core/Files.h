// Files and the names of files: paths to and from UTF-8 text, and a file written whole or not at
// all. The engine's text is UTF-8 everywhere; a path keeps the platform's own form (bytes on
// POSIX, UTF-16 on Windows), and these are the one place the two meet. A std::filesystem::path
// made from a std::string, or its string(), reads and writes the C library's narrow code page on
// Windows instead: names outside it come out wrong or throw.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace engine::Files {

// The path that the UTF-8 TEXT names (a command-line argument, a setting, a folder read from the
// environment). On Windows invalid UTF-8 becomes U+FFFD; POSIX names are bytes, kept as given.
std::filesystem::path fromUtf8(std::string_view text);
// PATH as UTF-8 text, for messages and for the libraries that take UTF-8 file names (SDL, SQLite,
// stb). Never throws: what cannot be told in UTF-8 (a lone UTF-16 surrogate) becomes U+FFFD.
std::string utf8(const std::filesystem::path& path);

// Writes BYTES to PATH so that PATH holds either its old content or all of BYTES, whatever
// happens meanwhile: the bytes go to PATH.part beside it, are flushed to the disk, and the part
// then replaces PATH in one step (rename(2) on POSIX; MoveFileExW with REPLACE_EXISTING and
// WRITE_THROUGH on Windows, atomic on NTFS). Returns "" or why it failed (the part removed).
std::string writeWhole(const std::filesystem::path& path, std::string_view bytes);

#if defined(_WIN32)
// UTF-8 and the Windows API's UTF-16, with U+FFFD for what is invalid in either.
std::wstring toWide(std::string_view text);
std::string fromWide(std::wstring_view text);
#endif

} // namespace engine::Files
