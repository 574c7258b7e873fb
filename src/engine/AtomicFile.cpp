#include "engine/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include <fmt/format.h>

namespace engine {

namespace {

std::string Reason(int err) { return std::strerror(err); }

// Distinct per process and per call, so two writers of the same file never share a
// temporary file.
std::filesystem::path TemporaryBeside(const std::filesystem::path& file) {
    static std::atomic<unsigned> counter{0};
    return file.parent_path() /
           fmt::format(".{}.{}-{}.tmp", file.filename().string(), static_cast<long>(::getpid()), counter++);
}

}  // namespace

bool WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes, std::string& error) {
    const std::filesystem::path temp = TemporaryBeside(file);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = fmt::format("cannot create {}: {}", temp.string(), Reason(errno));
        return false;
    }
    auto fail = [&](std::string what) {
        ::close(fd);
        ::unlink(temp.c_str());
        error = std::move(what);
        return false;
    };
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(fmt::format("cannot write {}: {}", temp.string(), Reason(errno)));
        }
        done += static_cast<size_t>(n);
    }
    // On the disk before the rename, or a crash could leave an empty file under the old name.
    if (::fsync(fd) != 0) return fail(fmt::format("cannot flush {}: {}", temp.string(), Reason(errno)));
    if (::close(fd) != 0) {
        ::unlink(temp.c_str());
        error = fmt::format("cannot close {}: {}", temp.string(), Reason(errno));
        return false;
    }
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        error = fmt::format("cannot replace {}: {}", file.string(), Reason(err));
        return false;
    }
    // The rename itself is durable once the folder is flushed; a failure here changes nothing
    // the game could act on.
    const std::filesystem::path dir = file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
    if (const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

}  // namespace engine
