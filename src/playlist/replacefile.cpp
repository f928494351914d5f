#include "playlist/replacefile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char TemporaryPrefix[] = ".kestrune-";
constexpr char TemporarySuffix[] = ".tmp";
constexpr std::size_t TemporaryDigits = 8;

std::error_code LastError() {
    return {errno, std::generic_category()};
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

private:
    int fd_;
};

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The file the path stands for: a symbolic link's target, so the link itself stays.
std::string ResolvedPath(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
        return path;
    }
    std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : path;
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A new, empty file in the folder, created with the mode a new file gets (0666 less the umask).
// Its name is short, so even a target whose name is as long as a name can be has room beside it.
int CreateTemporary(const std::string& folder, std::string* created) {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, "/%s%08x%s", TemporaryPrefix,
                      static_cast<unsigned>(random()), TemporarySuffix);
        std::string candidate = folder + name;
        const int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            // Held until this save is over, so that no other save takes it for a leftover.
            flock(fd, LOCK_EX | LOCK_NB);
            *created = std::move(candidate);
            return fd;
        }
        if (errno != EEXIST) {
            return -1;
        }
    }
    errno = EEXIST;
    return -1;
}

bool Older(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec != b.tv_sec ? a.tv_sec < b.tv_sec : a.tv_nsec < b.tv_nsec;
}

// Removes the new files of earlier saves that were killed before their rename: regular files
// under the temporary name, older than this save's own file, and not locked by a save that is
// still running. What cannot be removed stays; the save goes on either way.
void RemoveLeftovers(const std::string& folder, int ownFd) {
    struct stat own {};
    if (fstat(ownFd, &own) != 0) {
        return;
    }
    std::unique_ptr<DIR, decltype(&closedir)> dir(opendir(folder.c_str()), &closedir);
    if (!dir) {
        return;
    }
    while (const dirent* entry = readdir(dir.get())) {
        if (!IsReplaceFileTemporaryName(entry->d_name)) {
            continue;
        }
        const int fd =
            openat(dirfd(dir.get()), entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        struct stat info {};
        if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_ino != own.st_ino &&
            Older(info.st_mtim, own.st_mtim) && flock(fd, LOCK_EX | LOCK_NB) == 0) {
            unlinkat(dirfd(dir.get()), entry->d_name, 0);
        }
        close(fd);
    }
}

std::error_code WriteAndSync(int fd, std::span<const unsigned char> bytes) {
    File file(fdopen(fd, "wb"));
    if (!file) {
        const std::error_code error = LastError();
        close(fd);
        return error;
    }
    std::error_code error;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size() ||
        std::fflush(file.get()) != 0 || fsync(fileno(file.get())) != 0) {
        error = LastError();
    }
    if (std::fclose(file.release()) != 0 && !error) {
        error = LastError();
    }
    return error;
}

// Makes the rename itself durable. File systems that cannot sync a folder say so with EINVAL.
std::error_code SyncFolder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return LastError();
    }
    const std::error_code error =
        fsync(fd) == 0 || errno == EINVAL ? std::error_code() : LastError();
    close(fd);
    return error;
}

} // namespace

bool IsReplaceFileTemporaryName(const std::string& name) {
    const std::size_t prefix = sizeof TemporaryPrefix - 1;
    const std::size_t suffix = sizeof TemporarySuffix - 1;
    if (name.size() != prefix + TemporaryDigits + suffix ||
        name.compare(0, prefix, TemporaryPrefix) != 0 ||
        name.compare(prefix + TemporaryDigits, suffix, TemporarySuffix) != 0) {
        return false;
    }
    for (std::size_t i = prefix; i < prefix + TemporaryDigits; ++i) {
        const char c = name[i];
        if ((c < '0' || c > '9') && (c < 'a' || c > 'f')) {
            return false;
        }
    }
    return true;
}

std::error_code ReplaceFile(const std::string& path, std::span<const unsigned char> bytes) {
    const std::string target = ResolvedPath(path);
    struct stat old {};
    const bool exists = stat(target.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) {
        return {S_ISDIR(old.st_mode) ? EISDIR : EINVAL, std::generic_category()};
    }
    const std::string folder = FolderOf(target);
    std::string temporary;
    const int fd = CreateTemporary(folder, &temporary);
    if (fd < 0) {
        return LastError();
    }
    // A second descriptor keeps the lock until the rename is done, after the file is closed.
    const Descriptor held(dup(fd));
    RemoveLeftovers(folder, fd);
    if (exists) {
        // Keeping the owner needs privileges a user may not have; the file is saved either way.
        [[maybe_unused]] const bool ownerKept = fchown(fd, old.st_uid, old.st_gid) == 0;
        if (fchmod(fd, old.st_mode & 07777) != 0) {
            const std::error_code error = LastError();
            close(fd);
            unlink(temporary.c_str());
            return error;
        }
    }
    std::error_code error = WriteAndSync(fd, bytes);
    if (!error && std::rename(temporary.c_str(), target.c_str()) != 0) {
        error = LastError();
    }
    if (error) {
        unlink(temporary.c_str());
        return error;
    }
    return SyncFolder(folder);
}
