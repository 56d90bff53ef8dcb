#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// Image files (BMP, JPEG, TGA) decoded into 8-bit RGBA pixels, without OpenGL or Qt.
// Every function here keeps its state on the stack: any thread may decode at any time.

// No side of an image may exceed this; larger files are refused before anything is allocated.
inline constexpr int MaxImageSide = 16384;

// One decoded picture: Width x Height pixels of red, green, blue, alpha, rows without gaps,
// the bottom row of the picture first (OpenGL's texture origin).
struct TDecodedImage {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    // Bytes of stored pixel data taken from the file (0 for JPEG, whose data is coded).
    std::int32_t ImageSize = 0;
    std::unique_ptr<std::uint8_t[]> Pixels;

    std::int64_t PixelBytes() const { return std::int64_t(Width) * Height * 4; }
};

enum class TImageKind { Bmp, Jpeg, Tga };

// The reader a file name asks for: its extension ".bmp", ".jpg" or ".tga" in any ASCII case.
std::optional<TImageKind> ImageKindOf(std::string_view fileName);

// Each returns the picture, or nothing when the bytes are not a file of its kind that it reads.
std::optional<TDecodedImage> DecodeBmp(std::span<const std::uint8_t> bytes);
std::optional<TDecodedImage> DecodeTga(std::span<const std::uint8_t> bytes);
std::optional<TDecodedImage> DecodeJpeg(std::span<const std::uint8_t> bytes);
std::optional<TDecodedImage> DecodeImage(TImageKind kind, std::span<const std::uint8_t> bytes);

// Reads the file named `path` (in the file system's encoding) and decodes it by its extension.
// Nothing when the extension names no reader, no plain file has that name, or it cannot be read.
std::optional<TDecodedImage> DecodeImageFile(const std::string& path);

// Pixel helpers shared with the texture loader.
// Length in bytes of one stored BMP row of `width` pixels: rounded up to a multiple of 4.
std::int64_t BmpRowBytes(std::int64_t width, int bits);
int LowestSetBit(std::uint32_t mask);
int CountBits(std::uint32_t mask);
// Brings an n-bit channel value to 8 bits: a narrower one is widened, a wider one keeps its top
// 8 bits.
std::uint8_t ExpandBits(std::uint32_t value, int bits);
void SwapRedBlue(std::uint8_t* pixels, std::int64_t count);
void FillAlpha(std::uint8_t* pixels, std::int64_t count, std::uint8_t alpha);
// Widens 3-byte pixels to 4-byte ones row by row, skipping `skip` source bytes after each row;
// `swap` exchanges the first and the third byte. The fourth target byte is not written.
void CopyRgb(const std::uint8_t* source, std::uint8_t* target, std::int64_t width,
             std::int64_t height, std::int64_t skip, bool swap);
