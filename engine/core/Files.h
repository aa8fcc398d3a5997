// Files that come from outside or must never be left half written: a bounded reader that takes
// only regular files, and a writer that replaces a file whole through a private temporary one.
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
// then renamed over `file`. Refuses when `file` exists and is not a regular file (a link, a
// device, a folder). Returns "" or what went wrong, without the path.
std::string writeReplacing(const std::filesystem::path& file, std::string_view bytes);

} // namespace engine::Files
