/*
 * Builds BMP, TGA and JPEG files in memory for the tests and writes them to disk. The BMP and TGA
 * builders put the fields of a layout out in file order without checking them against each other,
 * so changing one field is enough to get a damaged file. JPEG data is encoded by libjpeg instead.
 * WriteFile is the way to disk: it stores the bytes and then hands the same bytes to KeepAsSeed,
 * which returns at once unless its environment variable is set.
 */
#include "tests/ImageFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <stdexcept>

#include <jpeglib.h>

// Low byte first, with bits above the sixteenth dropped: 0x4D42 becomes 0x42, 0x4D, the letters
// "BM".
void PutLe16(TBytes& bytes, std::uint32_t value) {
    bytes.push_back(std::uint8_t(value));
    bytes.push_back(std::uint8_t(value >> 8));
}

void PutLe32(TBytes& bytes, std::uint32_t value) {
    PutLe16(bytes, value & 0xFFFF);
    PutLe16(bytes, value >> 16);
}

TBytes MakeBmp(const BmpLayout& layout) {
    // The 40 stands for the header bytes written below, whatever `headerSize` claims; 12 bytes in
    // `between` give 14 + 40 + 12 = 66.
    const std::uint32_t offset =
        layout.dataOffset.value_or(14 + 40 + std::uint32_t(layout.between.size()));
    TBytes bytes;
    PutLe16(bytes, layout.signature);
    PutLe32(bytes, offset + std::uint32_t(layout.pixels.size()));
    PutLe32(bytes, 0);
    PutLe32(bytes, offset);
    PutLe32(bytes, layout.headerSize);
    // The cast keeps the two's complement bits, so a height of -1 is stored as FF FF FF FF, which
    // BMP reads as one row stored top-down.
    PutLe32(bytes, std::uint32_t(layout.width));
    PutLe32(bytes, std::uint32_t(layout.height));
    PutLe16(bytes, 1);
    PutLe16(bytes, layout.bits);
    PutLe32(bytes, layout.compression);
    PutLe32(bytes, layout.imageSize);
    PutLe32(bytes, 2835);
    PutLe32(bytes, 2835);
    PutLe32(bytes, layout.colorsUsed);
    PutLe32(bytes, 0);
    bytes.insert(bytes.end(), layout.between.begin(), layout.between.end());
    // The max keeps an offset that points into the headers from cutting them off: with 10 the 54
    // bytes stay and the pixels follow them, while the field still says 10.
    if (!layout.pixels.empty()) {
        bytes.resize(std::max<std::size_t>(bytes.size(), offset), 0);
    }
    bytes.insert(bytes.end(), layout.pixels.begin(), layout.pixels.end());
    return bytes;
}

TBytes MakeTga(const TgaLayout& layout) {
    TBytes bytes{
        std::uint8_t(layout.id.size()), layout.colorMapType, layout.imageType, 0, 0, 0, 0, 0};
    PutLe16(bytes, 0);
    PutLe16(bytes, 0);
    PutLe16(bytes, layout.width);
    PutLe16(bytes, layout.height);
    bytes.push_back(layout.bits);
    bytes.push_back(layout.descriptor);
    bytes.insert(bytes.end(), layout.id.begin(), layout.id.end());
    bytes.insert(bytes.end(), layout.pixels.begin(), layout.pixels.end());
    return bytes;
}

BmpLayout TwoPixelBmp32() {
    BmpLayout bmp;
    bmp.width = 2;
    bmp.bits = 32;
    bmp.pixels = {1, 2, 3, 4, 5, 6, 7, 8};
    return bmp;
}

TgaLayout TwoPixelTga(std::uint8_t bits) {
    TgaLayout tga;
    tga.width = 2;
    tga.bits = bits;
    // The 24-bit bytes leave out 4, so the second pixel has 5, 6, 7 as its colour bytes at either
    // depth.
    tga.pixels = bits == 32 ? TBytes{1, 2, 3, 4, 5, 6, 7, 8} : TBytes{1, 2, 3, 5, 6, 7};
    return tga;
}

TBytes MakeJpeg(int width, int height, int components, const TBytes& topRowFirst, bool progressive,
                int quality) {
    // The error manager has to be in place before jpeg_create_compress, which already reports
    // through it. The standard one ends the process on a fatal error, so no failure comes back to
    // the caller.
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    // A null buffer and a zero size make libjpeg allocate the output itself; it then belongs to
    // this function, which frees it after copying.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = components;
    // Set before jpeg_set_defaults, which derives the file's colour space from it.
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    if (progressive) {
        jpeg_simple_progression(&info);
    }
    jpeg_start_compress(&info, TRUE);
    const std::size_t rowBytes = std::size_t(width) * std::size_t(components);
    while (info.next_scanline < info.image_height) {
        // jpeg_write_scanlines advances `next_scanline`, which makes it the loop counter. The
        // input must hold width * height * components bytes.
        auto* row = const_cast<JSAMPLE*>(topRowFirst.data() + info.next_scanline * rowBytes);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    TBytes bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

TBytes SolidImage(const QString& extension, int side, std::uint8_t red, std::uint8_t green,
                  std::uint8_t blue) {
    if (extension == ".jpg") {
        TBytes rows;
        for (int i = 0; i < side * side; ++i) {
            rows.insert(rows.end(), {red, green, blue});
        }
        return MakeJpeg(side, side, 3, rows);
    }
    BmpLayout bmp;
    bmp.width = side;
    bmp.height = side;
    // BMP rows are filled up to a multiple of four bytes: a side of 3 gives 9 colour bytes and a
    // row of 12.
    const int rowBytes = (side * 3 + 3) / 4 * 4;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            bmp.pixels.insert(bmp.pixels.end(), {blue, green, red});
        }
        // Resizing to the end of row y adds just its padding; with a side of 2 the size goes 6 to
        // 8, then 14 to 16.
        bmp.pixels.resize(std::size_t(rowBytes) * std::size_t(y + 1), 0);
    }
    return MakeBmp(bmp);
}

void KeepAsSeed(const QString& name, const TBytes& bytes) {
    const QString seeds = qEnvironmentVariable("TWINCAM_FUZZ_SEEDS");
    if (seeds.isEmpty()) {
        return;
    }
    const QString kind = QFileInfo(name).suffix().toLower();
    const QByteArray data(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    // Named by content, so the same bytes from several tests end up in one seed file.
    const QString hash = QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex();
    QDir().mkpath(seeds + "/" + kind);
    QFile seed(seeds + "/" + kind + "/" + hash);
    if (seed.open(QIODevice::WriteOnly)) {
        seed.write(data);
    }
}

QString WriteFile(const QString& dir, const QString& name, const TBytes& bytes) {
    QString path = dir + "/" + name;
    QFile file(path);
    // A short write counts as a failure too, so a test can't go on with a truncated file.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) !=
            qint64(bytes.size())) {
        throw std::runtime_error("cannot write " + path.toStdString());
    }
    KeepAsSeed(name, bytes);
    return path;
}
