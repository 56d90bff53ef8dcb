/*
 * Maps a file read-only: both constructors hand a descriptor and a size above zero to Map, which
 * fills bytes_ only on success, and the destructor unmaps exactly what bytes_ names.
 */
#include "model/MappedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

TMappedFile::TMappedFile(const std::string& path, TAccess access) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
        Map(fd, std::size_t(status.st_size), access);
    }
    ::close(fd);
}

// The descriptor stays open and stays the caller's to close, unlike the one opened by path above.
TMappedFile::TMappedFile(int fd, std::size_t size, TAccess access) {
    if (size > 0) {
        Map(fd, size, access);
    }
}

TMappedFile::~TMappedFile() {
    if (!bytes_.empty()) {
        ::munmap(const_cast<char*>(bytes_.data()), bytes_.size());
    }
}

void TMappedFile::Map(int fd, std::size_t size, TAccess access) {
    void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (data == MAP_FAILED) {
        return;
    }
    ::madvise(data, size, access == TAccess::Sequential ? MADV_SEQUENTIAL : MADV_RANDOM);
    bytes_ = {static_cast<const char*>(data), size};
}
