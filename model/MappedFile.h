#pragma once

#include <cstddef>
#include <span>
#include <string>

// A file's bytes without a copy, read-only; unmapped with the object. Empty where the file
// could not be mapped (or, by path, is no regular file or is empty).
class TMappedFile {
  public:
    enum class TAccess { Sequential, Random };

    TMappedFile(const std::string& path, TAccess access);
    // The first `size` bytes of an open file.
    TMappedFile(int fd, std::size_t size, TAccess access);
    ~TMappedFile();
    TMappedFile(const TMappedFile&) = delete;
    TMappedFile& operator=(const TMappedFile&) = delete;

    std::span<const char> Bytes() const { return bytes_; }

  private:
    void Map(int fd, std::size_t size, TAccess access);

    std::span<const char> bytes_;
};
