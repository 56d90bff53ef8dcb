// A libFuzzer target for one image reader: each input is written as a file with the reader's
// extension (FUZZ_EXTENSION) and loaded. A load must either fail or deliver a whole picture.
#include <unistd.h>

#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "scene/VindralBmp.h"

namespace {

// In memory where the system offers it: every input is a file, and disks are slow.
std::string InputPath() {
    const char* folder = std::getenv("TMPDIR");
    const std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm"
                             : folder != nullptr           ? folder
                                                           : "/tmp";
    return base + "/twincam-fuzz-" + std::to_string(getpid()) + FUZZ_EXTENSION;
}

bool WriteInput(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = InputPath();
    if (!WriteInput(path, data, size)) {
        std::abort();
    }
    static const bool removedAtExit = std::atexit([] { std::remove(path.c_str()); }) == 0;
    (void)removedAtExit;
    TVindralBmp image;
    if (image.LoadFile(QString::fromStdString(path))) {
        if (image.Pixels == nullptr || image.Width < 1 || image.Height < 1 ||
            image.Width > TVindralBmp::MaxSide || image.Height > TVindralBmp::MaxSide) {
            std::abort();
        }
        // Touches both ends of the buffer: a picture shorter than its size shows here.
        const std::int64_t last = std::int64_t(image.Width) * image.Height * 4 - 1;
        volatile std::uint8_t sum = image.Pixels[0] + image.Pixels[std::size_t(last)];
        (void)sum;
    } else if (image.Pixels != nullptr) {
        std::abort();
    }
    return 0;
}
