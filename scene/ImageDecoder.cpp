#include "scene/ImageDecoder.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <new>

// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>

// Its warning codes depend on the library version that jpeglib.h names.
#include <jerror.h>

namespace {

constexpr std::uint16_t kBmpSignature = 0x4D42;  // "BM"
constexpr std::int64_t kBmpFileHeaderBytes = 14;
constexpr std::int64_t kBmpInfoHeaderBytes = 40;
constexpr std::uint32_t kBmpCoreHeaderBytes = 12;
constexpr std::uint32_t kBmpNoCompression = 0;
constexpr std::uint32_t kBmpBitFields = 3;
constexpr std::int64_t kTgaHeaderBytes = 18;
constexpr std::uint8_t kTgaTrueColor = 2;
constexpr std::uint8_t kTgaRightToLeft = 0x10;
constexpr std::uint8_t kTgaTopOrigin = 0x20;

// The largest picture with its headers and some slack; a longer file is not read into memory.
constexpr std::int64_t kMaxFileBytes =
    std::int64_t(MaxImageSide) * MaxImageSide * 4 + (std::int64_t(64) << 20);

using TBytes = std::span<const std::uint8_t>;

std::uint16_t Le16(const std::uint8_t* p) {
    return std::uint16_t(p[0] | (p[1] << 8));
}

std::uint32_t Le32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}

// True when `bytes` holds `length` bytes from `offset` on: checked before anything is sized.
bool Holds(TBytes bytes, std::int64_t offset, std::int64_t length) {
    return offset >= 0 && length >= 0 && offset <= std::int64_t(bytes.size()) &&
           length <= std::int64_t(bytes.size()) - offset;
}

bool ValidSize(std::int64_t width, std::int64_t height) {
    return width > 0 && height > 0 && width <= MaxImageSide && height <= MaxImageSide;
}

// A picture of that size whose pixels are still to be written; nothing when memory runs out.
std::optional<TDecodedImage> NewImage(std::int64_t width, std::int64_t height) {
    TDecodedImage image;
    image.Width = std::int32_t(width);
    image.Height = std::int32_t(height);
    image.Pixels.reset(new (std::nothrow) std::uint8_t[std::size_t(image.PixelBytes())]);
    if (!image.Pixels) {
        return std::nullopt;
    }
    return image;
}

void FlipRows(TDecodedImage& image) {
    const std::int64_t rowBytes = std::int64_t(image.Width) * 4;
    std::uint8_t* pixels = image.Pixels.get();
    for (std::int64_t top = 0, bottom = image.Height - 1; top < bottom; ++top, --bottom) {
        std::swap_ranges(pixels + top * rowBytes, pixels + (top + 1) * rowBytes,
                         pixels + bottom * rowBytes);
    }
}

void MirrorRows(TDecodedImage& image) {
    std::uint8_t* row = image.Pixels.get();
    for (std::int64_t y = 0; y < image.Height; ++y, row += std::int64_t(image.Width) * 4) {
        for (std::int64_t left = 0, right = image.Width - 1; left < right; ++left, --right) {
            std::swap_ranges(row + 4 * left, row + 4 * left + 4, row + 4 * right);
        }
    }
}

// ---- BMP: header, then colour table or masks, then rows.

struct TBmpHeader {
    std::uint32_t dataOffset = 0;
    std::uint32_t headerSize = 0;
    std::uint32_t compression = 0;
    std::uint32_t statedSize = 0;
    std::uint32_t colorsUsed = 0;
    int bits = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
    bool topDown = false;
};

bool IsBmpDepth(int bits) {
    return bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

std::optional<TBmpHeader> ReadBmpHeader(TBytes bytes) {
    if (!Holds(bytes, 0, kBmpFileHeaderBytes + kBmpInfoHeaderBytes)) {
        return std::nullopt;
    }
    const std::uint8_t* file = bytes.data();
    const std::uint8_t* info = file + kBmpFileHeaderBytes;
    TBmpHeader header;
    header.dataOffset = Le32(file + 10);
    header.headerSize = Le32(info);
    header.bits = Le16(info + 14);
    header.compression = Le32(info + 16);
    header.statedSize = Le32(info + 20);
    header.colorsUsed = Le32(info + 32);
    if (Le16(file) != kBmpSignature || header.headerSize == kBmpCoreHeaderBytes ||
        (header.compression != kBmpNoCompression && header.compression != kBmpBitFields) ||
        !IsBmpDepth(header.bits)) {
        return std::nullopt;
    }
    const std::int32_t storedHeight = std::int32_t(Le32(info + 8));
    header.topDown = storedHeight < 0;
    header.width = std::int32_t(Le32(info + 4));
    header.height = std::abs(std::int64_t(storedHeight));
    if (!ValidSize(header.width, header.height)) {
        return std::nullopt;
    }
    return header;
}

// The colour table of an indexed file, or the red, green and blue masks of a 16- or 32-bit one.
struct TBmpColors {
    std::array<std::uint8_t, 256 * 4> table{};  // blue, green, red, reserved per entry
    std::array<std::uint32_t, 3> masks{};
    std::int64_t end = 0;  // the first byte behind the headers, masks and table
};

// What a file without masks means: 5-5-5 at 16 bits, blue, green, red, unused at 32.
constexpr std::array<std::uint32_t, 3> kBmpMasks16 = {0x7C00, 0x03E0, 0x001F};
constexpr std::array<std::uint32_t, 3> kBmpMasks32 = {0x00FF0000, 0x0000FF00, 0x000000FF};

std::optional<TBmpColors> ReadBmpColors(TBytes bytes, const TBmpHeader& header) {
    TBmpColors colors;
    const std::int64_t behindInfo = kBmpFileHeaderBytes + kBmpInfoHeaderBytes;
    colors.end =
        kBmpFileHeaderBytes + std::max<std::int64_t>(header.headerSize, kBmpInfoHeaderBytes);
    if (header.bits == 16 || header.bits == 32) {
        if (header.compression == kBmpBitFields) {
            // The masks lie behind the first 40 header bytes (inside the longer headers, too).
            if (!Holds(bytes, behindInfo, 12)) {
                return std::nullopt;
            }
            for (int c = 0; c < 3; ++c) {
                colors.masks[c] = Le32(bytes.data() + behindInfo + 4 * c);
            }
            colors.end = std::max<std::int64_t>(colors.end, behindInfo + 12);
        } else {
            colors.masks = header.bits == 16 ? kBmpMasks16 : kBmpMasks32;
        }
    } else if (header.bits < 16) {
        if (header.colorsUsed > 256) {
            return std::nullopt;
        }
        const std::int64_t used = header.colorsUsed == 0 ? 1 << header.bits : header.colorsUsed;
        const std::int64_t tableOffset = colors.end;
        if (!Holds(bytes, tableOffset, used * 4)) {
            return std::nullopt;
        }
        std::copy_n(bytes.data() + tableOffset, used * 4, colors.table.begin());
        colors.end = tableOffset + used * 4;
    }
    return colors;
}

// 16- or 32-bit little-endian words, each channel taken through its mask.
template <int Bytes>
void ConvertMasked(const std::uint8_t* source, std::int64_t rowBytes, const TBmpColors& colors,
                   TDecodedImage& image) {
    int shifts[3], widths[3];
    for (int c = 0; c < 3; ++c) {
        shifts[c] = LowestSetBit(colors.masks[c]);
        widths[c] = CountBits(colors.masks[c]);
    }
    std::uint8_t* target = image.Pixels.get();
    for (std::int64_t y = 0; y < image.Height; ++y) {
        const std::uint8_t* row = source + y * rowBytes;
        for (std::int64_t x = 0; x < image.Width; ++x, target += 4) {
            const std::uint32_t word = Bytes == 2 ? Le16(row + 2 * x) : Le32(row + 4 * x);
            for (int c = 0; c < 3; ++c) {
                const std::uint32_t mask = colors.masks[c];
                target[c] = mask == 0 ? 0 : ExpandBits((word & mask) >> shifts[c], widths[c]);
            }
            target[3] = 255;
        }
    }
}

// Entries beyond those read stay zero (black); an index never leaves the 256-entry table.
void ConvertIndexed(const std::uint8_t* source, std::int64_t rowBytes, int bits,
                    const TBmpColors& colors, TDecodedImage& image) {
    std::uint8_t* target = image.Pixels.get();
    for (std::int64_t y = 0; y < image.Height; ++y) {
        const std::uint8_t* row = source + y * rowBytes;
        for (std::int64_t x = 0; x < image.Width; ++x, target += 4) {
            // At 4 bits every row starts again with the high nibble of its first byte.
            const unsigned index =
                bits == 8 ? row[x] : (x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0F);
            const std::uint8_t* entry = colors.table.data() + 4 * index;
            target[0] = entry[2];
            target[1] = entry[1];
            target[2] = entry[0];
            target[3] = 255;
        }
    }
}

// Blue, green, red and a fourth byte to red, green, blue, opaque.
void ConvertBgrx(const std::uint8_t* source, TDecodedImage& image) {
    std::uint8_t* target = image.Pixels.get();
    for (std::int64_t i = 0; i < std::int64_t(image.Width) * image.Height; ++i) {
        target[4 * i] = source[4 * i + 2];
        target[4 * i + 1] = source[4 * i + 1];
        target[4 * i + 2] = source[4 * i];
        target[4 * i + 3] = 255;
    }
}

std::optional<TDecodedImage> ReadBmpRows(TBytes bytes, const TBmpHeader& header,
                                         const TBmpColors& colors) {
    const std::int64_t rowBytes = BmpRowBytes(header.width, header.bits);
    const std::int64_t needed = rowBytes * header.height;
    // Pixel data that overlaps the headers or the table would draw them as pixels.
    if (header.dataOffset < colors.end || (header.statedSize != 0 && header.statedSize < needed) ||
        !Holds(bytes, header.dataOffset, needed)) {
        return std::nullopt;
    }
    std::optional<TDecodedImage> image = NewImage(header.width, header.height);
    if (!image) {
        return std::nullopt;
    }
    image->ImageSize = std::int32_t(needed);
    const std::uint8_t* source = bytes.data() + header.dataOffset;
    switch (header.bits) {
        case 32:
            if (colors.masks == kBmpMasks32) {
                ConvertBgrx(source, *image);  // the usual layout, on a faster path
            } else {
                ConvertMasked<4>(source, rowBytes, colors, *image);
            }
            break;
        case 24:
            CopyRgb(source, image->Pixels.get(), image->Width, image->Height,
                    rowBytes - 3 * std::int64_t(image->Width), true);
            FillAlpha(image->Pixels.get(), std::int64_t(image->Width) * image->Height, 255);
            break;
        case 16:
            ConvertMasked<2>(source, rowBytes, colors, *image);
            break;
        default:
            ConvertIndexed(source, rowBytes, header.bits, colors, *image);
            break;
    }
    if (header.topDown) {
        FlipRows(*image);
    }
    return image;
}

// ---- JPEG

// JPEG errors and warnings come back here; nothing is printed and the thread goes on.
struct TJpegErrorManager {
    jpeg_error_mgr base;  // first, so that the library's pointer is also ours
    std::jmp_buf jump;
};

[[noreturn]] void JpegFail(j_common_ptr info) {
    std::longjmp(reinterpret_cast<TJpegErrorManager*>(info->err)->jump, 1);
}

// Warnings that lose picture data refuse the file:
//   JWRN_JPEG_EOF          premature end of the file
//   JWRN_HIT_MARKER        premature end of a data segment
//   JWRN_HUFF_BAD_CODE     corrupt Huffman-coded data
//   JWRN_ARITH_BAD_CODE    corrupt arithmetic-coded data
//   JWRN_MUST_RESYNC       a restart marker missing: data skipped to find the next one
//   JWRN_BOGUS_PROGRESSION progressive scans that do not add up to the coefficients
//   JWRN_TOO_MUCH_DATA     more rows read than the picture has
// The others leave every pixel decoded and are passed over, as common viewers do: stray bytes
// before a marker (JWRN_EXTRANEOUS_DATA), an unknown JFIF revision or Adobe transform code, a
// damaged ICC profile, odd scan parameters in a sequential file.
bool LosesPictureData(int code) {
    switch (code) {
        case JWRN_JPEG_EOF:
        case JWRN_HIT_MARKER:
        case JWRN_HUFF_BAD_CODE:
        case JWRN_ARITH_BAD_CODE:
        case JWRN_MUST_RESYNC:
        case JWRN_BOGUS_PROGRESSION:
        case JWRN_TOO_MUCH_DATA:
            return true;
        default:
            return false;
    }
}

// Level -1 is a warning; the levels above are trace messages.
void JpegMessage(j_common_ptr info, int level) {
    if (level < 0 && LosesPictureData(info->err->msg_code)) {
        JpegFail(info);
    }
}

void JpegSilent(j_common_ptr) {}

std::uint8_t Scaled(unsigned a, unsigned b) {
    return std::uint8_t((a * b + 127) / 255);
}

// CMYK pixels in place to RGBA. Files with Adobe's marker store the inks inverted.
void CmykToRgba(std::uint8_t* pixels, std::int64_t count, bool inverted) {
    for (std::int64_t i = 0; i < count; ++i, pixels += 4) {
        unsigned c = pixels[0], m = pixels[1], y = pixels[2], k = pixels[3];
        if (!inverted) {
            c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
        }
        pixels[0] = Scaled(c, k);
        pixels[1] = Scaled(m, k);
        pixels[2] = Scaled(y, k);
        pixels[3] = 255;
    }
}

// What a JPEG file of `fileBytes` bytes may make the decoder reserve, for libjpeg's own buffers
// and again for the picture. Huffman-coded data spends at least one bit on every 8 x 8 block of
// its first scan, so a file of n bytes describes at most 512 n pixels: 2048 n bytes of picture,
// 1024 n of coefficient buffers. Twice that leaves room; a small file that claims a huge picture
// is refused before anything large is reserved.
std::int64_t JpegMemoryBudget(std::size_t fileBytes) {
    constexpr std::int64_t kBase = std::int64_t(32) << 20;
    constexpr std::int64_t kPerFileByte = 4096;
    return kBase + kPerFileByte * std::int64_t(fileBytes);
}

// What one decode hands out. It lives outside the function that calls setjmp, so what the
// decode writes here survives a longjmp.
struct TJpegJob {
    TBytes input;
    std::int64_t budget = 0;
    int width = 0;
    int height = 0;
    bool cmyk = false;
    bool inverted = false;
    std::uint8_t* pixels = nullptr;  // new[]; the caller owns it, also after a failure
};

// Only C objects live between the setjmp and the end, so a longjmp skips no destructor.
bool RunJpegDecode(TJpegJob& job) {
    jpeg_decompress_struct info{};
    TJpegErrorManager error{};
    info.err = jpeg_std_error(&error.base);
    error.base.error_exit = JpegFail;
    error.base.emit_message = JpegMessage;
    error.base.output_message = JpegSilent;
    if (setjmp(error.jump) != 0) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    info.mem->max_memory_to_use = long(job.budget);
    jpeg_mem_src(&info, job.input.data(), static_cast<unsigned long>(job.input.size()));
    jpeg_read_header(&info, TRUE);
    job.cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    job.inverted = info.saw_Adobe_marker;
    info.out_color_space = job.cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    if (!ValidSize(info.image_width, info.image_height) ||
        std::int64_t(info.image_width) * info.image_height * 4 > job.budget) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    job.width = int(info.image_width);
    job.height = int(info.image_height);
    // libjpeg reserves its buffers here, within the budget; a progressive file is read whole.
    jpeg_start_decompress(&info);
    if (int(info.output_width) != job.width || int(info.output_height) != job.height ||
        info.output_components != 4) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    job.pixels = new (std::nothrow) std::uint8_t[std::size_t(job.width) * job.height * 4];
    if (job.pixels == nullptr) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    const std::size_t rowBytes = std::size_t(job.width) * 4;
    while (info.output_scanline < info.output_height) {
        // Rows come top row first; they are stored bottom row first.
        JSAMPROW row =
            job.pixels + std::size_t(job.height - 1 - int(info.output_scanline)) * rowBytes;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

// ---- Files

struct TFileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

struct TFileBytes {
    std::unique_ptr<std::uint8_t[]> data;
    std::size_t size = 0;
};

// The checks every reader needs before it looks at a byte: a plain file of that name exists,
// it opens, and its length is one that a picture can have.
std::optional<TFileBytes> ReadWholeFile(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    std::unique_ptr<std::FILE, TFileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file || fstat(fileno(file.get()), &status) != 0 || status.st_size < 0 ||
        status.st_size > kMaxFileBytes) {
        return std::nullopt;
    }
    TFileBytes bytes;
    bytes.size = std::size_t(status.st_size);
    bytes.data.reset(new (std::nothrow) std::uint8_t[std::max<std::size_t>(bytes.size, 1)]);
    if (!bytes.data || std::fread(bytes.data.get(), 1, bytes.size, file.get()) != bytes.size) {
        return std::nullopt;
    }
    return bytes;
}

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
}

}  // namespace

std::optional<TImageKind> ImageKindOf(std::string_view fileName) {
    const std::size_t slash = fileName.rfind('/');
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
        return std::nullopt;
    }
    std::string extension(fileName.substr(dot));
    std::transform(extension.begin(), extension.end(), extension.begin(), AsciiLower);
    if (extension == ".bmp") {
        return TImageKind::Bmp;
    }
    if (extension == ".jpg") {
        return TImageKind::Jpeg;
    }
    if (extension == ".tga") {
        return TImageKind::Tga;
    }
    return std::nullopt;
}

std::optional<TDecodedImage> DecodeBmp(std::span<const std::uint8_t> bytes) {
    const std::optional<TBmpHeader> header = ReadBmpHeader(bytes);
    if (!header) {
        return std::nullopt;
    }
    const std::optional<TBmpColors> colors = ReadBmpColors(bytes, *header);
    if (!colors) {
        return std::nullopt;
    }
    return ReadBmpRows(bytes, *header, *colors);
}

std::optional<TDecodedImage> DecodeTga(std::span<const std::uint8_t> bytes) {
    if (!Holds(bytes, 0, kTgaHeaderBytes)) {
        return std::nullopt;
    }
    const std::uint8_t* header = bytes.data();
    if (header[2] != kTgaTrueColor || header[1] != 0) {
        return std::nullopt;
    }
    const int bits = header[16];
    const std::int64_t width = Le16(header + 12);
    const std::int64_t height = Le16(header + 14);
    if ((bits != 24 && bits != 32) || !ValidSize(width, height)) {
        return std::nullopt;
    }
    const std::int64_t stored = width * height * (bits / 8);
    const std::int64_t dataOffset = kTgaHeaderBytes + header[0];  // behind the image ID field
    if (!Holds(bytes, dataOffset, stored)) {
        return std::nullopt;
    }
    std::optional<TDecodedImage> image = NewImage(width, height);
    if (!image) {
        return std::nullopt;
    }
    image->ImageSize = std::int32_t(stored);
    const std::uint8_t* source = bytes.data() + dataOffset;
    const std::int64_t count = width * height;
    std::uint8_t* target = image->Pixels.get();
    if (bits == 32) {
        std::copy_n(source, count * 4, target);
        SwapRedBlue(target, count);
    } else {
        CopyRgb(source, target, width, height, 0, true);
        FillAlpha(target, count, 255);
    }
    if ((header[17] & kTgaTopOrigin) != 0) {
        FlipRows(*image);
    }
    if ((header[17] & kTgaRightToLeft) != 0) {
        MirrorRows(*image);
    }
    return image;
}

std::optional<TDecodedImage> DecodeJpeg(std::span<const std::uint8_t> bytes) {
    TJpegJob job;
    job.input = bytes;
    job.budget = JpegMemoryBudget(bytes.size());
    const bool decoded = RunJpegDecode(job);
    std::unique_ptr<std::uint8_t[]> pixels(job.pixels);
    if (!decoded) {
        return std::nullopt;
    }
    if (job.cmyk) {
        CmykToRgba(pixels.get(), std::int64_t(job.width) * job.height, job.inverted);
    }
    TDecodedImage image;
    image.Width = job.width;
    image.Height = job.height;
    image.Pixels = std::move(pixels);
    return image;
}

std::optional<TDecodedImage> DecodeImage(TImageKind kind, std::span<const std::uint8_t> bytes) {
    switch (kind) {
        case TImageKind::Bmp:
            return DecodeBmp(bytes);
        case TImageKind::Jpeg:
            return DecodeJpeg(bytes);
        case TImageKind::Tga:
            return DecodeTga(bytes);
    }
    return std::nullopt;
}

std::optional<TDecodedImage> DecodeImageFile(const std::string& path) {
    const std::optional<TImageKind> kind = ImageKindOf(path);
    if (!kind) {
        return std::nullopt;
    }
    const std::optional<TFileBytes> file = ReadWholeFile(path);
    if (!file) {
        return std::nullopt;
    }
    return DecodeImage(*kind, std::span<const std::uint8_t>(file->data.get(), file->size));
}

std::int64_t BmpRowBytes(std::int64_t width, int bits) {
    return ((width * bits + 31) & ~std::int64_t(31)) / 8;
}

int LowestSetBit(std::uint32_t mask) {
    return mask == 0 ? 0 : std::countr_zero(mask);
}

int CountBits(std::uint32_t mask) {
    return std::popcount(mask);
}

std::uint8_t ExpandBits(std::uint32_t v, int bits) {
    switch (bits) {
        case 1:
            return (v & 0xFF) != 0 ? 255 : 0;
        case 2:
            return std::uint8_t((v << 6) | (v << 4) | (v << 2) | v);
        case 3:
            return std::uint8_t((v << 5) | (v << 2) | (v >> 1));
        case 4:
            return std::uint8_t((v << 4) | v);
        case 5:
            return std::uint8_t((v << 3) | (v >> 2));
        case 6:
            return std::uint8_t((v << 2) | (v >> 4));
        case 7:
            return std::uint8_t((v << 1) | (v >> 6));
        case 0:
        case 8:
            return std::uint8_t(v);
        default:
            return std::uint8_t(v >> (bits - 8));  // a wider field keeps its top 8 bits
    }
}

void SwapRedBlue(std::uint8_t* pixels, std::int64_t count) {
    for (std::int64_t i = 0; i < count; ++i, pixels += 4) {
        std::swap(pixels[0], pixels[2]);
    }
}

void FillAlpha(std::uint8_t* pixels, std::int64_t count, std::uint8_t alpha) {
    for (std::int64_t i = 0; i < count; ++i, pixels += 4) {
        pixels[3] = alpha;
    }
}

void CopyRgb(const std::uint8_t* source, std::uint8_t* target, std::int64_t width,
             std::int64_t height, std::int64_t skip, bool swap) {
    for (std::int64_t y = 0; y < height; ++y) {
        for (std::int64_t x = 0; x < width; ++x, source += 3, target += 4) {
            target[0] = source[swap ? 2 : 0];
            target[1] = source[1];
            target[2] = source[swap ? 0 : 2];
        }
        source += skip;
    }
}
