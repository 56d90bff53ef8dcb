#include "scene/VindralBmp.h"

#include <GL/glu.h>
#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <new>

// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>

#include "platform/GLPlatform.h"

namespace {

constexpr std::uint16_t kBmpSignature = 0x4D42;  // "BM"
constexpr int kBmpFileHeaderBytes = 14;
constexpr int kBmpInfoHeaderBytes = 40;
constexpr std::uint32_t kBmpCoreHeaderBytes = 12;
constexpr std::uint32_t kBmpNoCompression = 0;
constexpr std::uint32_t kBmpBitFields = 3;
constexpr int kTgaHeaderBytes = 18;
constexpr std::uint8_t kTgaTrueColor = 2;
constexpr std::uint8_t kTgaTopOrigin = 0x20;

// The ready-made file names are not reopened: a name must denote a plain file.
bool FileExists(const QString& name) {
    return QFileInfo(name).isFile();
}

std::uint16_t Le16(const std::uint8_t* p) {
    return std::uint16_t(p[0] | (p[1] << 8));
}

std::uint32_t Le32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}

std::unique_ptr<std::uint8_t[]> TryAllocate(std::int64_t bytes) {
    return std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[std::size_t(bytes)]);
}

// A file opened for reading that is closed exactly once, on every path.
class TInputFile {
  public:
    explicit TInputFile(const QString& name)
        : file_(std::fopen(QFile::encodeName(name).constData(), "rb")) {}
    ~TInputFile() {
        if (file_ != nullptr) {
            std::fclose(file_);
        }
    }
    TInputFile(const TInputFile&) = delete;
    TInputFile& operator=(const TInputFile&) = delete;

    bool IsOpen() const { return file_ != nullptr; }
    std::FILE* Handle() const { return file_; }
    bool Read(void* target, std::int64_t bytes) {
        return bytes >= 0 && std::fread(target, 1, std::size_t(bytes), file_) == std::size_t(bytes);
    }
    bool Seek(std::int64_t offset) { return fseeko(file_, off_t(offset), SEEK_SET) == 0; }
    // True when the file holds `bytes` bytes from `offset` on: checked before anything is sized.
    bool Holds(std::int64_t offset, std::int64_t bytes) const {
        struct stat status {};
        return fstat(fileno(file_), &status) == 0 && offset >= 0 && bytes >= 0 &&
               offset + bytes <= std::int64_t(status.st_size);
    }

  private:
    std::FILE* file_;
};

QString AsciiLower(QString text) {
    for (QChar& c : text) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) {
            c = QChar(c.unicode() + ('a' - 'A'));
        }
    }
    return text;
}

// The extension of the final path component, dot included; empty when it has none.
QString Extension(const QString& fileName) {
    const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot > slash ? fileName.mid(dot) : QString();
}

bool IsBmpDepth(int bits) {
    return bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// JPEG errors and warnings come back here; nothing is printed and the process goes on.
struct TJpegErrorManager {
    jpeg_error_mgr base;  // first, so that the library's pointer is also ours
    std::jmp_buf jump;
};

[[noreturn]] void JpegFail(j_common_ptr info) {
    std::longjmp(reinterpret_cast<TJpegErrorManager*>(info->err)->jump, 1);
}

// A warning means damaged data (a truncated file, a corrupt stream): the load fails.
void JpegMessage(j_common_ptr info, int level) {
    if (level < 0) {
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

// Decodes one JPEG stream into rows handed out by `rowFor`. Only C objects live between the
// setjmp and the end, so a longjmp skips no destructor.
struct TJpegDecode {
    std::FILE* input = nullptr;
    int width = 0;
    int height = 0;
    bool cmyk = false;
    bool inverted = false;
};

template <typename Prepare, typename RowFor>
bool DecodeJpeg(TJpegDecode& job, Prepare prepare, RowFor rowFor) {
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
    jpeg_stdio_src(&info, job.input);
    jpeg_read_header(&info, TRUE);
    job.cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    job.inverted = info.saw_Adobe_marker;
    info.out_color_space = job.cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    job.width = int(std::min<JDIMENSION>(info.image_width, TVindralBmp::MaxSide + 1));
    job.height = int(std::min<JDIMENSION>(info.image_height, TVindralBmp::MaxSide + 1));
    if (!prepare()) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_start_decompress(&info);
    if (int(info.output_width) != job.width || int(info.output_height) != job.height ||
        info.output_components != 4) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = rowFor(int(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

}  // namespace

TVindralBmp::TVindralBmp() {
    GLint units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    TextureUnits = units;
}

TVindralBmp::~TVindralBmp() {
    FreePixels();
    if (TextureName != 0 && glIsTexture(TextureName)) {
        glDeleteTextures(1, &TextureName);
    }
}

bool TVindralBmp::LoadFile(const QString& fileName) {
    FileName = fileName;
    FreePixels();
    const QString extension = AsciiLower(Extension(fileName));
    bool loaded = false;
    if (extension == QLatin1String(".bmp")) {
        loaded = ReadBmp(fileName);
    } else if (extension == QLatin1String(".jpg")) {
        loaded = ReadJpeg(fileName);
    } else if (extension == QLatin1String(".tga")) {
        loaded = ReadTga(fileName);
    }
    if (!loaded) {
        FreePixels();
    }
    return loaded;
}

void TVindralBmp::SetWrap(GLenum wrapS, GLenum wrapT) {
    WrapS = wrapS;
    WrapT = wrapT;
}

void TVindralBmp::CreateTexture() {
    if (!Pixels) {
        return;
    }
    if (TextureName != 0) {
        glDeleteTextures(1, &TextureName);
    }
    glGenTextures(1, &TextureName);
    glBindTexture(GL_TEXTURE_2D, TextureName);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GLint(WrapS));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLint(WrapT));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLint(MagFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(MinFilter));
    gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, Width, Height, GL_RGBA, GL_UNSIGNED_BYTE,
                      Pixels.get());
}

void TVindralBmp::Bind() const {
    if (TextureName != 0) {
        glBindTexture(GL_TEXTURE_2D, TextureName);
    }
}

void TVindralBmp::BindUnit(GLenum unit) const {
    if (TextureUnits <= 1) {
        Bind();
        return;
    }
    const TActiveTextureProc activeTexture = CurrentExtensions().ActiveTexture;
    if (TextureName == 0 || unit < GL_TEXTURE0 || activeTexture == nullptr ||
        std::int64_t(unit) - GL_TEXTURE0 >= TextureUnits) {
        return;
    }
    activeTexture(unit);
    glBindTexture(GL_TEXTURE_2D, TextureName);
}

bool TVindralBmp::ReadBmp(const QString& fileName) {
    if (!FileExists(fileName)) {
        return false;
    }
    TInputFile file(fileName);
    std::uint8_t header[kBmpFileHeaderBytes + kBmpInfoHeaderBytes];
    if (!file.IsOpen() || !file.Read(header, sizeof header)) {
        return false;
    }
    const std::uint8_t* info = header + kBmpFileHeaderBytes;
    const std::uint32_t dataOffset = Le32(header + 10);
    const std::uint32_t headerSize = Le32(info);
    const std::uint32_t compression = Le32(info + 16);
    const std::uint32_t statedSize = Le32(info + 20);
    const std::uint32_t colorsUsed = Le32(info + 32);
    BitsPerPixel = Le16(info + 14);
    if (Le16(header) != kBmpSignature || headerSize == kBmpCoreHeaderBytes ||
        (compression != kBmpNoCompression && compression != kBmpBitFields) ||
        !IsBmpDepth(BitsPerPixel)) {
        return false;
    }
    const std::int32_t storedHeight = std::int32_t(Le32(info + 8));
    const bool topDown = storedHeight < 0;
    if (!TakeSize(std::int32_t(Le32(info + 4)), std::abs(std::int64_t(storedHeight)))) {
        return false;
    }

    ColorTable.fill(0);
    int usedColors = 0;
    if (BitsPerPixel == 16) {
        if (compression == kBmpBitFields) {
            // The masks lie behind the first 40 header bytes (inside the longer headers, too).
            if (!file.Read(ColorTable.data(), 12)) {
                return false;
            }
        } else {
            // The format's default for 16 bits: 5-5-5, stored as the file would store them.
            const std::uint8_t masks[12] = {0x00, 0x7C, 0, 0, 0xE0, 0x03, 0, 0, 0x1F, 0, 0, 0};
            std::copy(std::begin(masks), std::end(masks), ColorTable.begin());
        }
    } else if (BitsPerPixel < 16) {
        if (colorsUsed > 256) {
            return false;
        }
        usedColors = colorsUsed == 0 ? 1 << BitsPerPixel : int(colorsUsed);
        const std::int64_t tableOffset =
            kBmpFileHeaderBytes + std::max<std::int64_t>(headerSize, kBmpInfoHeaderBytes);
        if (!file.Seek(tableOffset) || !file.Read(ColorTable.data(), usedColors * 4)) {
            return false;
        }
    }

    const std::int64_t needed = RowBytes(BitsPerPixel) * Height;
    if ((statedSize != 0 && statedSize < needed) || !file.Holds(dataOffset, needed) ||
        !file.Seek(dataOffset)) {
        return false;
    }
    ImageSize = std::int32_t(needed);

    if (BitsPerPixel == 32) {
        if (!AllocPixels(PixelBytes()) || !file.Read(Pixels.get(), PixelBytes())) {
            return false;
        }
        SwapRedBlue();
    } else {
        std::unique_ptr<std::uint8_t[]> scratch = TryAllocate(needed);
        if (!scratch || !file.Read(scratch.get(), needed) || !AllocPixels(PixelBytes())) {
            return false;
        }
        ConvertBmpRows(scratch.get(), BitsPerPixel);
    }
    BitsPerPixel = 32;
    if (topDown) {
        FlipRows();
    }
    FillAlpha(255);
    return true;
}

std::uint32_t TVindralBmp::ColorMask(int index) const {
    return Le32(ColorTable.data() + 4 * index);
}

void TVindralBmp::ConvertBmpRows(const std::uint8_t* source, int bits) {
    if (bits == 24) {
        CopyRgb(source, RowBytes(24) - 3 * std::int64_t(Width), true);
    } else if (bits == 16) {
        ConvertMasked16(source);
    } else {
        ConvertIndexed(source, bits);
    }
}

void TVindralBmp::ConvertMasked16(const std::uint8_t* source) {
    const std::int64_t rowBytes = RowBytes(16);
    const std::uint32_t masks[3] = {ColorMask(0), ColorMask(1), ColorMask(2)};
    int shifts[3], widths[3];
    for (int c = 0; c < 3; ++c) {
        shifts[c] = LowestSetBit(masks[c]);
        widths[c] = CountBits(masks[c]);
    }
    std::uint8_t* target = Pixels.get();
    for (std::int64_t y = 0; y < Height; ++y) {
        const std::uint8_t* row = source + y * rowBytes;
        for (std::int64_t x = 0; x < Width; ++x, target += 4) {
            const std::uint32_t word = Le16(row + 2 * x);
            for (int c = 0; c < 3; ++c) {
                target[c] =
                    masks[c] == 0 ? 0 : ExpandBits((word & masks[c]) >> shifts[c], widths[c]);
            }
        }
    }
}

// Entries beyond those read stay zero (black); an index never leaves the 256-entry table.
void TVindralBmp::ConvertIndexed(const std::uint8_t* source, int bits) {
    const std::int64_t rowBytes = RowBytes(bits);
    std::uint8_t* target = Pixels.get();
    for (std::int64_t y = 0; y < Height; ++y) {
        const std::uint8_t* row = source + y * rowBytes;
        for (std::int64_t x = 0; x < Width; ++x, target += 4) {
            // At 4 bits every row starts again with the high nibble of its first byte.
            const unsigned index =
                bits == 8 ? row[x] : (x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0F);
            const std::uint8_t* entry = ColorTable.data() + 4 * index;
            target[0] = entry[2];
            target[1] = entry[1];
            target[2] = entry[0];
        }
    }
}

bool TVindralBmp::ReadTga(const QString& fileName) {
    if (!FileExists(fileName)) {
        return false;
    }
    TInputFile file(fileName);
    std::uint8_t header[kTgaHeaderBytes];
    if (!file.IsOpen() || !file.Read(header, sizeof header)) {
        return false;
    }
    const int idLength = header[0];
    if (header[2] != kTgaTrueColor || header[1] != 0) {
        return false;
    }
    BitsPerPixel = header[16];
    if ((BitsPerPixel != 24 && BitsPerPixel != 32) ||
        !TakeSize(Le16(header + 12), Le16(header + 14))) {
        return false;
    }
    const std::int64_t bytes = std::int64_t(Width) * Height * (BitsPerPixel / 8);
    const std::int64_t dataOffset = kTgaHeaderBytes + idLength;  // behind the image ID field
    if (!file.Holds(dataOffset, bytes) || !file.Seek(dataOffset)) {
        return false;
    }
    ImageSize = std::int32_t(bytes);
    if (BitsPerPixel == 32) {
        if (!AllocPixels(bytes) || !file.Read(Pixels.get(), bytes)) {
            return false;
        }
        SwapRedBlue();
    } else {
        std::unique_ptr<std::uint8_t[]> scratch = TryAllocate(bytes);
        if (!scratch || !file.Read(scratch.get(), bytes) || !AllocPixels(PixelBytes())) {
            return false;
        }
        CopyRgb(scratch.get(), 0, true);
        FillAlpha(255);
        BitsPerPixel = 32;
    }
    if ((header[17] & kTgaTopOrigin) != 0) {
        FlipRows();
    }
    return true;
}

bool TVindralBmp::ReadJpeg(const QString& fileName) {
    if (!FileExists(fileName)) {
        return false;
    }
    TInputFile file(fileName);
    if (!file.IsOpen()) {
        return false;
    }
    TJpegDecode job;
    job.input = file.Handle();
    const auto prepare = [this, &job] {
        return TakeSize(job.width, job.height) && AllocPixels(PixelBytes());
    };
    // Rows come top row first; they are stored bottom row first.
    const auto rowFor = [this](int scanline) {
        return Pixels.get() + std::int64_t(Height - 1 - scanline) * Width * 4;
    };
    if (!DecodeJpeg(job, prepare, rowFor)) {
        return false;
    }
    if (job.cmyk) {
        CmykToRgba(Pixels.get(), std::int64_t(Width) * Height, job.inverted);
    }
    BitsPerPixel = 32;
    return true;
}

bool TVindralBmp::TakeSize(std::int64_t width, std::int64_t height) {
    if (width <= 0 || height <= 0 || width > MaxSide || height > MaxSide) {
        return false;
    }
    Width = std::int32_t(width);
    Height = std::int32_t(height);
    return true;
}

void TVindralBmp::FreePixels() {
    Pixels.reset();
}

bool TVindralBmp::AllocPixels(std::int64_t bytes) {
    FreePixels();
    Pixels = TryAllocate(bytes);
    return Pixels != nullptr;
}

void TVindralBmp::FlipRows() {
    const std::int64_t rowBytes = std::int64_t(Width) * 4;
    std::uint8_t* pixels = Pixels.get();
    for (std::int64_t top = 0, bottom = Height - 1; top < bottom; ++top, --bottom) {
        std::swap_ranges(pixels + top * rowBytes, pixels + (top + 1) * rowBytes,
                         pixels + bottom * rowBytes);
    }
}

std::int64_t TVindralBmp::RowBytes(int bits) const {
    return ((std::int64_t(Width) * bits + 31) & ~std::int64_t(31)) / 8;
}

void TVindralBmp::SwapRedBlue() {
    std::uint8_t* p = Pixels.get();
    for (std::int64_t i = 0; i < std::int64_t(Width) * Height; ++i, p += 4) {
        std::swap(p[0], p[2]);
    }
}

void TVindralBmp::FillAlpha(std::uint8_t alpha) {
    std::uint8_t* p = Pixels.get();
    for (std::int64_t i = 0; i < std::int64_t(Width) * Height; ++i, p += 4) {
        p[3] = alpha;
    }
}

void TVindralBmp::CopyRgb(const std::uint8_t* source, std::int64_t skip, bool swap) {
    std::uint8_t* target = Pixels.get();
    for (std::int64_t y = 0; y < Height; ++y) {
        for (std::int64_t x = 0; x < Width; ++x, source += 3, target += 4) {
            target[0] = source[swap ? 2 : 0];
            target[1] = source[1];
            target[2] = source[swap ? 0 : 2];
        }
        source += skip;
    }
}

int TVindralBmp::LowestSetBit(std::uint32_t mask) {
    return mask == 0 ? 0 : std::countr_zero(mask);
}

int TVindralBmp::CountBits(std::uint32_t mask) {
    return std::popcount(mask);
}

std::uint8_t TVindralBmp::ExpandBits(std::uint32_t v, int bits) {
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
        default:
            return std::uint8_t(v);  // 0 bits and 8 or more: the value itself
    }
}
