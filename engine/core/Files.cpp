// POSIX file access for the bounded reader and the replacing writer.
#include "engine/core/Files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine::Files {

namespace {

// Closes its descriptor on every way out of a function; a negative value means there is nothing to
// close.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // One call may take only part of the data: if 4 of 10 bytes go out, the loop continues
        // with the remaining 6.
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        // Zero counts as failure too, otherwise the loop could spin without progress.
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

} // namespace

ReadResult readRegular(const std::filesystem::path& file, std::size_t maxBytes) {
    auto fail = [](ReadError e, std::string message) {
        ReadResult failed;
        failed.error = e;
        failed.message = std::move(message);
        return failed;
    };
    // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer; the type check below
    // then rejects it.
    Fd f{::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    struct stat st {};
    // Asks the open descriptor rather than the path, so type and size belong to the file being
    // read even if the name is replaced meanwhile.
    if (f.fd < 0 || ::fstat(f.fd, &st) != 0) return fail(ReadError::CannotOpen, "cannot read the file");
    if (!S_ISREG(st.st_mode)) return fail(ReadError::NotRegular, "not a regular file");
    if (st.st_size < 0 || static_cast<std::uintmax_t>(st.st_size) > maxBytes)
        return fail(ReadError::TooLarge, "larger than " + std::to_string(maxBytes) + " bytes");
    // One byte past its size shows a file that grew since it was looked at.
    std::string text(static_cast<std::size_t>(st.st_size) + 1, '\0');
    std::size_t got = 0;
    while (got < text.size()) {
        ssize_t n = ::read(f.fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(ReadError::CannotOpen, "cannot read the file");
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    // For a 100-byte file the buffer holds 101: reading 100 is normal, reading 101 means it grew.
    if (got > static_cast<std::size_t>(st.st_size)) return fail(ReadError::Changed, "changed while it was read");
    text.resize(got);
    ReadResult r;
    r.bytes = std::move(text);
    return r;
}

std::string writeReplacing(const std::filesystem::path& file, std::string_view bytes) {
    struct stat st {};
    // lstat does not follow links, so a symbolic link is refused; a missing file passes.
    if (::lstat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return "exists and is not a regular file";
    std::filesystem::path folder = file.parent_path();
    // A bare file name has no parent path. The temporary file must sit in the target's folder, as
    // rename cannot cross file systems.
    if (folder.empty()) folder = ".";
    // mkstemp opens with O_CREAT | O_EXCL under a random name: nothing planted there is followed.
    std::string tmp = (folder / ("." + file.filename().string() + ".XXXXXX")).string();
    // Replaces the X's in tmp itself, so the later unlink and rename use the real name.
    Fd f{::mkstemp(tmp.data())};
    if (f.fd < 0) return std::string("cannot create a file beside it (") + std::strerror(errno) + ")";
    // mkstemp creates the file readable by its owner only, hence the fchmod. The fsync comes
    // before the rename so the final name does not appear ahead of its data.
    bool ok = ::fchmod(f.fd, 0644) == 0 && writeAll(f.fd, bytes) && ::fsync(f.fd) == 0;
    // close stands first so that it runs even after a failed write.
    ok = ::close(f.fd) == 0 && ok;
    // Stops the destructor from closing the same number again.
    f.fd = -1;
    if (!ok) {
        ::unlink(tmp.c_str());
        return "cannot write it";
    }
    // Looked at again just before the rename; rename itself replaces a link, never its target.
    if (::lstat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        ::unlink(tmp.c_str());
        return "exists and is not a regular file";
    }
    if (::rename(tmp.c_str(), file.c_str()) != 0) {
        // Saved first because unlink may overwrite errno.
        int err = errno;
        ::unlink(tmp.c_str());
        return std::string("cannot replace it (") + std::strerror(err) + ")";
    }
    // Syncing the folder makes the rename itself durable. Failure is ignored, since the file is
    // already replaced.
    Fd dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (dir.fd >= 0) ::fsync(dir.fd);
    return "";
}

} // namespace engine::Files
