#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// Image files built byte by byte by the tests, sound or deliberately damaged.
using TBytes = std::vector<std::uint8_t>;

void PutLe16(TBytes& bytes, std::uint32_t value);
void PutLe32(TBytes& bytes, std::uint32_t value);

struct BmpLayout {
    std::uint16_t signature = 0x4D42;
    std::uint32_t headerSize = 40;
    std::int32_t width = 1;
    std::int32_t height = 1;
    std::uint16_t bits = 24;
    std::uint32_t compression = 0;
    std::uint32_t imageSize = 0;
    std::uint32_t colorsUsed = 0;
    TBytes between;  // written right behind the 40 header bytes: masks, table, longer headers
    TBytes pixels;   // stored rows, padding included
    std::optional<std::uint32_t> dataOffset;  // default: right behind `between`; padded up to
                                              // when there are pixels
};
TBytes MakeBmp(const BmpLayout& layout);

struct TgaLayout {
    TBytes id;  // the image ID field; its length goes into the header
    std::uint8_t colorMapType = 0;
    std::uint8_t imageType = 2;
    std::uint16_t width = 1;
    std::uint16_t height = 1;
    std::uint8_t bits = 24;
    std::uint8_t descriptor = 0;
    TBytes pixels;
};
TBytes MakeTga(const TgaLayout& layout);

// Two pixels in one row, bytes 1, 2, 3, ...: small enough to work out every channel by hand.
BmpLayout TwoPixelBmp32();
TgaLayout TwoPixelTga(std::uint8_t bits);

// Encodes rows given top row first with `components` bytes per pixel (1 grey, 3 RGB, 4 CMYK;
// CMYK is stored inverted, as with Adobe's marker, which the library writes).
TBytes MakeJpeg(int width, int height, int components, const TBytes& topRowFirst,
                bool progressive = false, int quality = 100);

// A solid-colour picture in the given format (".bmp" 24-bit or ".jpg").
TBytes SolidImage(const QString& extension, int side, std::uint8_t red, std::uint8_t green,
                  std::uint8_t blue);

// With TWINCAM_FUZZ_SEEDS naming a folder, keeps `bytes` there as a seed for the fuzz target of
// the kind that `name`'s extension names.
void KeepAsSeed(const QString& name, const TBytes& bytes);

// Writes `bytes` as dir/name and returns the path. With TWINCAM_FUZZ_SEEDS naming a folder, each
// file is also kept there (by extension) as a seed for the fuzz targets.
QString WriteFile(const QString& dir, const QString& name, const TBytes& bytes);
