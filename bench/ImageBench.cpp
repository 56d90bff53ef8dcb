// Decoding one 1024 x 1024 picture per format with our reader, beside stb_image and a bare
// libjpeg-turbo decode of the same file; and one view's sky box load. Runs in assets/, where the
// sky box lies (`make bench`).
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <jpeglib.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_ONLY_JPEG
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

#include "app/Unit1.h"
#include "bench/BenchSupport.h"
#include "scene/MySkyBox.h"
#include "scene/VindralBmp.h"

namespace {

// A relative name, so the working directory decides whether the picture is found; the BMP and TGA
// files are made from it.
const char* const kSourceFace = "S-FR.jpg";

// The plain libjpeg-turbo decode to RGB, top row first: the floor for our JPEG reader.
bool BareJpegDecode(const char* path, std::vector<unsigned char>& rgb, int& width, int& height) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        return false;
    }
    jpeg_decompress_struct info{};
    jpeg_error_mgr error{};
    // The handler must be set before jpeg_create_decompress, which may already report through it.
    // The standard one ends the process on a fatal error, so a false result means only that the
    // file did not open.
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    // Belongs between the two calls around it: jpeg_read_header sets the default colour space, and
    // jpeg_start_decompress fixes the output format and size.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    width = int(info.output_width);
    height = int(info.output_height);
    rgb.resize(std::size_t(width) * std::size_t(height) * 3);
    while (info.output_scanline < info.output_height) {
        // Rows are packed without padding: at width 1024, scanline 2 starts at byte 2 * 1024 * 3 =
        // 6144. jpeg_read_scanlines advances output_scanline, which ends the loop.
        JSAMPROW row = rgb.data() + std::size_t(info.output_scanline) * std::size_t(width) * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return true;
}

// Appends the low `bytes` bytes of the value, lowest first, whatever the machine's byte order:
// 0x4D42 in 2 bytes becomes 0x42, 0x4D, the letters "BM" that open a BMP. At most 4 bytes, as a
// shift by 32 would be undefined.
void PutLe(std::vector<unsigned char>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
    }
}

bool WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first in the condition so that the file is closed even after a short write; its
    // result counts because buffered bytes may reach the disk only then.
    return std::fclose(file) == 0 && written;
}

// A 24-bit BMP, bottom row first, of the top-row-first RGB picture.
std::vector<unsigned char> Bmp24(const std::vector<unsigned char>& rgb, int width, int height) {
    // BMP rows are filled up to a multiple of 4 bytes: width 1024 gives 3072 and no padding, width
    // 5 gives 15 rounded up to 16.
    const int rowBytes = (width * 3 + 3) / 4 * 4;
    std::vector<unsigned char> out;
    PutLe(out, 0x4D42, 2);
    PutLe(out, std::uint32_t(54 + rowBytes * height), 4);
    PutLe(out, 0, 4);
    // The pixels start after the 14-byte file header and the 40-byte info header. The positive
    // height written below means bottom row first.
    PutLe(out, 54, 4);
    PutLe(out, 40, 4);
    PutLe(out, std::uint32_t(width), 4);
    PutLe(out, std::uint32_t(height), 4);
    PutLe(out, 1, 2);
    PutLe(out, 24, 2);
    // Six zero fields (24 bytes) complete the info header: the fields from its size to the bit
    // depth took 16 of its 40 bytes. Zero compression means plain pixels.
    for (int i = 0; i < 6; ++i) {
        PutLe(out, 0, 4);
    }
    for (int y = height - 1; y >= 0; --y) {
        const unsigned char* row = rgb.data() + std::size_t(y) * std::size_t(width) * 3;
        for (int x = 0; x < width; ++x) {
            // BMP stores blue, green, red, so the RGB triple is written backwards.
            out.insert(out.end(), {row[3 * x + 2], row[3 * x + 1], row[3 * x]});
        }
        out.resize(out.size() + std::size_t(rowBytes - width * 3), 0);
    }
    return out;
}

// An uncompressed true-colour TGA (24 or 32 bits), bottom row first.
std::vector<unsigned char> Tga(const std::vector<unsigned char>& rgb, int width, int height,
                               int bits) {
    // The first 12 of the header's 18 bytes: type 2 is uncompressed true colour, and the zeros
    // mean no identification text, no colour map and an origin at 0, 0.
    std::vector<unsigned char> out{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    PutLe(out, std::uint32_t(width), 2);
    PutLe(out, std::uint32_t(height), 2);
    out.push_back(static_cast<unsigned char>(bits));
    // The descriptor's low four bits give the number of alpha bits; its origin bit stays clear,
    // which means bottom row first, as the loop below writes them. Unlike in a BMP, rows get no
    // padding.
    out.push_back(bits == 32 ? 8 : 0);
    for (int y = height - 1; y >= 0; --y) {
        const unsigned char* row = rgb.data() + std::size_t(y) * std::size_t(width) * 3;
        for (int x = 0; x < width; ++x) {
            out.insert(out.end(), {row[3 * x + 2], row[3 * x + 1], row[3 * x]});
            if (bits == 32) {
                // Opaque alpha, as the source has none.
                out.push_back(255);
            }
        }
    }
    return out;
}

// The same picture in every format, written once.
struct Files {
    // Deletes the folder with its contents when destroyed; as Pictures keeps its Files static,
    // that is at program exit.
    QTemporaryDir dir;
    std::string jpeg, bmp, tga24, tga32;
    bool ready = false;
};

const Files& Pictures() {
    static Files files;
    // The files are made on the first call that finds the source and shared afterwards; while
    // `ready` is false, a later call tries again.
    if (!files.ready && QFileInfo::exists(kSourceFace)) {
        std::vector<unsigned char> rgb;
        int width = 0, height = 0;
        const std::string dir = files.dir.path().toStdString();
        files.jpeg = kSourceFace;
        files.bmp = dir + "/picture.bmp";
        files.tga24 = dir + "/picture24.tga";
        files.tga32 = dir + "/picture32.tga";
        // The order matters: && runs left to right, so the decode has filled rgb, width and height
        // before the writers use them, and the first failure leaves `ready` false.
        files.ready = BareJpegDecode(kSourceFace, rgb, width, height) &&
                      WriteBytes(files.bmp, Bmp24(rgb, width, height)) &&
                      WriteBytes(files.tga24, Tga(rgb, width, height, 24)) &&
                      WriteBytes(files.tga32, Tga(rgb, width, height, 32));
    }
    return files;
}

const std::string& PathOf(const Files& files, int format) {
    switch (format) {
        case 0:
            return files.bmp;
        case 1:
            return files.tga24;
        case 2:
            return files.tga32;
        default:
            return files.jpeg;
    }
}

// Indexed by the same benchmark argument as PathOf's cases, so both must keep one order; 3 falls
// to its default, the JPEG.
const char* const kFormatNames[] = {"bmp24", "tga24", "tga32", "jpeg"};

}  // namespace

// Our reader needs no context to decode; the form's context is made current for its query.
static void BM_OursDecode(benchmark::State& state) {
    const Files& files = Pictures();
    if (!files.ready) {
        // SkipWithError only marks the run, so the function has to return by itself.
        state.SkipWithError("run in assets/: the sky box face is the picture");
        return;
    }
    TForm1& form = ShownForm();
    MakeCurrent(form.DCLeft, form.RCLeft);
    const QString path = QString::fromStdString(PathOf(files, int(state.range(0))));
    // One object serves all iterations, so each load after the first meets the picture of the one
    // before.
    TVindralBmp image;
    for (auto _ : state) {
        if (!image.LoadFile(path)) {
            state.SkipWithError("our reader refused the picture");
            return;
        }
        benchmark::DoNotOptimize(image.Pixels.get());
    }
    state.SetLabel(kFormatNames[state.range(0)]);
}

static void BM_StbDecode(benchmark::State& state) {
    const Files& files = Pictures();
    if (!files.ready) {
        state.SkipWithError("run in assets/: the sky box face is the picture");
        return;
    }
    const std::string& path = PathOf(files, int(state.range(0)));
    for (auto _ : state) {
        int width = 0, height = 0, channels = 0;
        // The final 4 asks for RGBA whatever the file holds; `channels` receives the file's own
        // count.
        stbi_uc* pixels = stbi_load(path.c_str(), &width, &height, &channels, 4);
        if (pixels == nullptr) {
            state.SkipWithError("stb_image refused the picture");
            return;
        }
        benchmark::DoNotOptimize(pixels);
        // Freed inside the loop, so the release is part of the measured time and memory does not
        // grow with the iterations.
        stbi_image_free(pixels);
    }
    state.SetLabel(kFormatNames[state.range(0)]);
}

static void BM_BareLibjpegDecode(benchmark::State& state) {
    const Files& files = Pictures();
    if (!files.ready) {
        state.SkipWithError("run in assets/: the sky box face is the picture");
        return;
    }
    for (auto _ : state) {
        // A fresh buffer per decode, as every reader delivers a new picture.
        std::vector<unsigned char> rgb;
        int width = 0, height = 0;
        BareJpegDecode(files.jpeg.c_str(), rgb, width, height);
        benchmark::DoNotOptimize(rgb.data());
    }
}

// One view's start-up share: six 1024 x 1024 faces decoded, mipmapped and compiled into a list.
static void BM_SkyBoxLoadTextures(benchmark::State& state) {
    if (!QFileInfo::exists(kSourceFace)) {
        state.SkipWithError("run in assets/: the sky box lies there");
        return;
    }
    TForm1& form = ShownForm();
    MakeCurrent(form.DCLeft, form.RCLeft);
    for (auto _ : state) {
        // A new sky box for each iteration, so its construction and destruction are timed along
        // with the load.
        TSkyBox sky;
        sky.BaseName = "S";
        sky.Enabled = true;
        sky.LoadTextures();
        // Waits until GL has carried out the uploads, which would otherwise run on past the end of
        // the iteration.
        glFinish();
        if (!sky.Ready) {
            state.SkipWithError("the sky box did not load");
            return;
        }
    }
}

BENCHMARK(BM_OursDecode)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StbDecode)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareLibjpegDecode)->Unit(benchmark::kMillisecond);
// A fixed count instead of one chosen by the library: five iterations already load 30 faces.
BENCHMARK(BM_SkyBoxLoadTextures)->Unit(benchmark::kMillisecond)->Iterations(5);
