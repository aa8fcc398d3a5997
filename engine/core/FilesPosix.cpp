// engine::Files on POSIX: a path is the bytes of its UTF-8 text; the whole write is write(2),
// fsync(2) and rename(2), with the folder synced after so that the rename itself survives a crash.
#include "engine/core/Files.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace engine::Files {

std::filesystem::path fromUtf8(std::string_view text) { return std::filesystem::path(std::string(text)); }

std::string utf8(const std::filesystem::path& path) { return path.string(); }

namespace {
std::string failure(const std::filesystem::path& path, const char* what) {
    return path.string() + ": " + what + ": " + std::strerror(errno);
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}
} // namespace

std::string writeWhole(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::path part = path;
    part += ".part";
    const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return failure(part, "cannot create the file");
    std::string error;
    if (!writeAll(fd, bytes))
        error = failure(part, "cannot write the file");
    else if (::fsync(fd) != 0)
        error = failure(part, "cannot flush the file to the disk");
    if (::close(fd) != 0 && error.empty()) error = failure(part, "cannot write the file");
    if (error.empty() && ::rename(part.c_str(), path.c_str()) != 0) error = failure(path, "cannot replace the file");
    if (!error.empty()) {
        ::unlink(part.c_str());
        return error;
    }
    // The new name is in the folder's own data: synced too, or a crash may bring the old back.
    std::filesystem::path folder = path.parent_path();
    const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return "";
}

} // namespace engine::Files
