/*
 * Exercises the BMP, TGA and JPEG decoders, whose result is four bytes per pixel in the order red,
 * green, blue, alpha with the bottom row first. Most tests build a file in memory from a layout,
 * decode it through a fixture by the extension of a made-up name, and compare single pixels.
 * Damaged files have to be refused without a word on stderr, while harmless JPEG warnings must not
 * change a pixel. The memory tests run work in a forked child and read its peak address space from
 * the kernel. The last test covers the bit helpers for masked channels.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "scene/ImageDecoder.h"
#include "tests/ImageFiles.h"
#include "tests/TestSupport.h"

// The decoders alone: no OpenGL context, no window.
namespace {

using TRgba = std::array<int, 4>;

// Blue, green, red, reserved: the byte order of a BMP colour table entry.
void PutEntry(TBytes& bytes, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    bytes.insert(bytes.end(), {blue, green, red, 0});
}

// Holds the result of the latest Decode for the checks that follow. At dereferences it without a
// test, so call it only after Decode has returned true; hence the ASSERT_TRUE around Decode in the
// tests that go on to read pixels.
class ImageDecoderTest : public ::testing::Test {
  protected:
    // Decodes `bytes` by the kind that `name`'s extension names.
    bool Decode(const QString& name, const TBytes& bytes) {
        KeepAsSeed(name, bytes);
        const std::optional<TImageKind> kind = ImageKindOf(name.toStdString());
        // Cleared first so that an unknown extension or a failed decode cannot leave the previous
        // picture behind.
        image.reset();
        if (kind) {
            image = DecodeImage(*kind, bytes);
        }
        return image.has_value();
    }

    TRgba At(int x, int row) const {
        // Rows are packed without padding and row 0 is the bottom one. In a picture 3 wide, pixel
        // (2, 1) starts at byte (1 * 3 + 2) * 4 = 20.
        const std::uint8_t* p = image->Pixels.get() + (std::int64_t(row) * image->Width + x) * 4;
        return {p[0], p[1], p[2], p[3]};
    }

    std::optional<TDecodedImage> image;
};

TEST(ImageDecoderFiles, TheExtensionChoosesTheDecoderAndOnlyPlainFilesAreRead) {
    QTemporaryDir dir;
    const TBytes bmp = SolidImage(".bmp", 2, 10, 20, 30);
    const TBytes jpg = SolidImage(".jpg", 2, 10, 20, 30);
    const TBytes tga = MakeTga(TwoPixelTga(24));
    // Directories with image extensions serve two cases: one is opened as if it were a file, the
    // other holds a file whose own name has no extension.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.bmp"));
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.tga"));
    // The name alone decides, whatever its case: a real JPEG is refused both as long.jpeg, an
    // extension not accepted, and as content-is-jpeg.bmp, where the BMP decoder gets it. In
    // folder.bmp/none the dot belongs to the directory and must not count.
    const struct {
        QString name;
        const TBytes* bytes;  // null: nothing is written
        bool decodes;
    } cases[] = {
        {"upper.JPG", &jpg, true},        {"mixed.Jpg", &jpg, true},
        {"upper.BMP", &bmp, true},        {"mixed.TgA", &tga, true},
        {"long.jpeg", &jpg, false},       {"none", &bmp, false},
        {"folder.bmp/none", &bmp, false}, {"content-is-jpeg.bmp", &jpg, false},
        {"two.bmp.txt", &bmp, false},     {"missing.bmp", nullptr, false},
        {"missing.jpg", nullptr, false},  {"folder.tga", nullptr, false},
    };
    for (const auto& c : cases) {
        if (c.bytes != nullptr) {
            WriteFile(dir.path(), c.name, *c.bytes);
        }
        const std::string path = QFile::encodeName(dir.path() + "/" + c.name).toStdString();
        EXPECT_EQ(DecodeImageFile(path).has_value(), c.decodes) << c.name.toStdString();
    }
}

TEST_F(ImageDecoderTest, Bmp24RowsArePaddedToFourBytesWithoutShearing) {
    BmpLayout bmp;
    bmp.width = 3;
    bmp.height = 5;
    for (int row = 0; row < 5; ++row) {
        for (int x = 0; x < 3; ++x) {
            // The file order is blue, green, red, so the expected pixel below lists these three
            // values backwards. The values differ by row and column, which makes a shifted row
            // visible.
            bmp.pixels.insert(bmp.pixels.end(), {std::uint8_t(16 * row + x),
                                                 std::uint8_t(100 + row), std::uint8_t(200 + x)});
        }
        // Three pixels take 9 bytes and rows are filled up to a multiple of four, so 3 bytes
        // follow. A decoder that failed to skip them would shift each later row.
        bmp.pixels.insert(bmp.pixels.end(), {0xEE, 0xEE, 0xEE});  // the row's padding
    }
    ASSERT_TRUE(Decode("a.bmp", MakeBmp(bmp)));
    EXPECT_EQ(image->Width, 3);
    EXPECT_EQ(image->Height, 5);
    // The decoded picture has no row padding: 3 * 5 pixels of 4 bytes.
    EXPECT_EQ(image->ImageSize, 60);
    for (int row = 0; row < 5; ++row) {
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(At(x, row), (TRgba{200 + x, 100 + row, 16 * row + x, 255}))
                << x << "," << row;
        }
    }
}

// Three 4-bit pixels fill one and a half bytes, and the row is padded to four. The next row must
// start at a fresh byte, not at the unused nibble.
TEST_F(ImageDecoderTest, Bmp4OfOddWidthStartsEveryRowWithAHighNibble) {
    BmpLayout bmp;
    bmp.width = 3;
    bmp.height = 2;
    bmp.bits = 4;
    bmp.colorsUsed = 16;
    // The channels of an entry differ from one another, so a swapped channel shows: entry 3 is
    // (252, 48, 3).
    for (int i = 0; i < 16; ++i) {
        PutEntry(bmp.between, std::uint8_t(255 - i), std::uint8_t(16 * i), std::uint8_t(i));
    }
    // The low nibble F of each row's second byte is padding.
    bmp.pixels = {0x12, 0x3F, 0, 0, 0x45, 0x6F, 0, 0};
    ASSERT_TRUE(Decode("a.bmp", MakeBmp(bmp)));
    const int expected[2][3] = {{1, 2, 3}, {4, 5, 6}};
    for (int row = 0; row < 2; ++row) {
        for (int x = 0; x < 3; ++x) {
            const int i = expected[row][x];
            EXPECT_EQ(At(x, row), (TRgba{255 - i, 16 * i, i, 255})) << x << "," << row;
        }
    }
}

// Each channel is (word AND mask) shifted down; narrow fields are widened, wide ones keep
// their top 8 bits. Alpha is opaque whatever the word holds.
TEST_F(ImageDecoderTest, MaskedBmpTakesEveryChannelThroughItsMask) {
    // Worked values: with 5-6-5, 0x8000 has 16 of 31 in red, widened to 132, and 0x0400 has 32 of
    // 63 in green, widened to 130. With 3-10-3, 0xF808 holds 0x301 in green, and dropping the low
    // two bits leaves 192.
    const struct {
        const char* what;
        std::uint16_t bits;
        std::vector<std::uint32_t> masks;  // empty: compression 0, no masks in the file
        std::vector<std::uint32_t> words;
        std::vector<TRgba> expected;
        std::uint32_t headerSize = 40;
    } cases[] = {
        {"16 bits, 5-6-5",
         16,
         {0xF800, 0x07E0, 0x001F},
         {0xFFFF, 0x8000, 0x0400, 0x0001, 0x0000},
         {{255, 255, 255, 255},
          {132, 0, 0, 255},
          {0, 130, 0, 255},
          {0, 0, 8, 255},
          {0, 0, 0, 255}}},
        {"16 bits, no masks: 5-5-5",
         16,
         {},
         {0x7FFF, 0x4000, 0x0200, 0x8000},
         {{255, 255, 255, 255}, {132, 0, 0, 255}, {0, 132, 0, 255}, {0, 0, 0, 255}}},
        {"16 bits, 3-10-3: green keeps its top 8 bits",
         16,
         {0xE000, 0x1FF8, 0x0007},
         {0xF808, 0x07FF, 0x1FF8},
         {{255, 192, 0, 255}, {0, 63, 255, 255}, {0, 255, 0, 255}}},
        {"32 bits, no masks: blue, green, red, unused",
         32,
         {},
         {0x04030201, 0xFF000000},
         {{3, 2, 1, 255}, {0, 0, 0, 255}}},
        {"32 bits, the usual masks from the file",
         32,
         {0x00FF0000, 0x0000FF00, 0x000000FF},
         {0x04030201, 0x00FFFFFF},
         {{3, 2, 1, 255}, {255, 255, 255, 255}}},
        {"32 bits, red, green, blue from the top byte down",
         32,
         {0xFF000000, 0x00FF0000, 0x0000FF00},
         {0x11223344, 0xFF000000},
         {{0x11, 0x22, 0x33, 255}, {255, 0, 0, 255}}},
        {"32 bits, 10-10-10",
         32,
         {0x3FF00000, 0x000FFC00, 0x000003FF},
         {0xFFF80001, 0x004FF0FF},
         {{255, 128, 0, 255}, {1, 255, 63, 255}}},
        {"32 bits, masks inside a 108-byte header",
         32,
         {0x000000FF, 0x0000FF00, 0x00FF0000},
         {0x00332211},
         {{0x11, 0x22, 0x33, 255}},
         108},
    };
    for (const auto& c : cases) {
        BmpLayout bmp;
        bmp.width = int(c.words.size());
        bmp.bits = c.bits;
        bmp.headerSize = c.headerSize;
        // Compression 3 says that the file brings its own masks; with 0 the decoder has to use the
        // default layout for the bit depth.
        bmp.compression = c.masks.empty() ? 0 : 3;
        for (std::uint32_t mask : c.masks) {
            PutLe32(bmp.between, mask);
        }
        // With a 108-byte header the 68 bytes after the first 40 belong to the header, and the
        // masks are the first 12 of them. With a 40-byte header the masks simply follow it and
        // nothing is added.
        bmp.between.resize(std::max<std::size_t>(bmp.between.size(), c.headerSize - 40), 0);
        for (std::uint32_t word : c.words) {
            c.bits == 16 ? PutLe16(bmp.pixels, word) : PutLe32(bmp.pixels, word);
        }
        // Rounds the single row up to four bytes: five 16-bit words take 10 bytes and become 12.
        bmp.pixels.resize((bmp.pixels.size() + 3) / 4 * 4, 0xFF);
        ASSERT_TRUE(Decode("a.bmp", MakeBmp(bmp))) << c.what;
        for (int x = 0; x < bmp.width; ++x) {
            EXPECT_EQ(At(x, 0), c.expected[x]) << c.what << ", pixel " << x;
        }
    }
}

TEST_F(ImageDecoderTest, Bmp8TakesItsColourTableAsTheHeaderSays) {
    BmpLayout full;
    full.bits = 8;
    full.width = 2;
    // Entry i is (i, 255 - i, 7), so index 200 must give (200, 55, 7). The colour count keeps its
    // default, which the assertion below describes.
    for (int i = 0; i < 256; ++i) {
        PutEntry(full.between, std::uint8_t(i), std::uint8_t(255 - i), 7);
    }
    full.pixels = {200, 5, 0, 0};
    ASSERT_TRUE(Decode("full.bmp", MakeBmp(full))) << "count 0 means 256";
    EXPECT_EQ(At(0, 0), (TRgba{200, 55, 7, 255}));
    EXPECT_EQ(At(1, 0), (TRgba{5, 250, 7, 255}));

    // Two entries read; the bytes behind them are not part of the table, nor is the last table.
    BmpLayout twoEntries = full;
    // The copied layout still carries 256 entries, so the bytes for index 5 are present in the
    // file. The stated count of 2 must keep them out, and index 5 turns black instead of (5, 250,
    // 7).
    twoEntries.colorsUsed = 2;
    twoEntries.pixels = {1, 5, 0, 0};
    ASSERT_TRUE(Decode("two.bmp", MakeBmp(twoEntries)));
    EXPECT_EQ(At(0, 0), (TRgba{1, 254, 7, 255}));
    EXPECT_EQ(At(1, 0), (TRgba{0, 0, 0, 255})) << "an entry never read is black";

    // A longer information header: the table follows the whole header.
    BmpLayout v5;
    v5.headerSize = 124;
    v5.bits = 8;
    v5.colorsUsed = 2;
    // Fills the rest of the 124-byte header with a recognisable value. A decoder that looked for
    // the table right after the first 40 bytes would return 0xAB colours.
    v5.between.assign(124 - 40, 0xAB);
    PutEntry(v5.between, 10, 20, 30);
    PutEntry(v5.between, 40, 50, 60);
    v5.pixels = {1, 0, 0, 0};
    ASSERT_TRUE(Decode("v5.bmp", MakeBmp(v5)));
    EXPECT_EQ(At(0, 0), (TRgba{40, 50, 60, 255}));
}

TEST_F(ImageDecoderTest, AlphaIsOpaqueExceptFromA32BitTga) {
    TgaLayout withId = TwoPixelTga(32);
    // The ID field lies between header and pixels and is skipped by its stated length; its zero
    // and 0xFF bytes must not be taken for an end or for pixel data.
    withId.id = {'s', 'k', 'y', 0, 0xFF};
    const struct {
        const char* name;
        TBytes bytes;
        TRgba first, second;
    } cases[] = {
        {"bmp32.bmp", MakeBmp(TwoPixelBmp32()), {3, 2, 1, 255}, {7, 6, 5, 255}},
        {"tga32.tga", MakeTga(TwoPixelTga(32)), {3, 2, 1, 4}, {7, 6, 5, 8}},
        {"tga24.tga", MakeTga(TwoPixelTga(24)), {3, 2, 1, 255}, {7, 6, 5, 255}},
        {"tga-id.tga", MakeTga(withId), {3, 2, 1, 4}, {7, 6, 5, 8}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Decode(c.name, c.bytes)) << c.name;
        EXPECT_EQ(image->Width, 2);
        EXPECT_EQ(At(0, 0), c.first) << c.name;
        EXPECT_EQ(At(1, 0), c.second) << c.name;
    }
}

TEST_F(ImageDecoderTest, TopRowFirstFilesAreStoredBottomRowFirst) {
    BmpLayout bmp;  // 1 x 2, stored top row (red) first
    // A negative height marks a BMP whose first stored row is the top one.
    bmp.height = -2;
    // Each row is one pixel of three bytes and one byte of padding: red, then blue. The TGA below
    // holds the same two pixels without padding, as its rows are not aligned.
    bmp.pixels = {0, 0, 255, 0, 255, 0, 0, 0};
    TgaLayout tga;
    tga.height = 2;
    tga.descriptor = 0x20;  // top-left origin
    tga.pixels = {0, 0, 255, 255, 0, 0};
    // The same bytes with the origin at the bottom left: the red row, stored first, is now the
    // bottom row.
    TgaLayout bottomUp = tga;
    bottomUp.descriptor = 0;
    const struct {
        const char* name;
        TBytes bytes;
        TRgba bottom, top;
    } cases[] = {
        {"top-down.bmp", MakeBmp(bmp), {0, 0, 255, 255}, {255, 0, 0, 255}},
        {"top-down.tga", MakeTga(tga), {0, 0, 255, 255}, {255, 0, 0, 255}},
        {"bottom-up.tga", MakeTga(bottomUp), {255, 0, 0, 255}, {0, 0, 255, 255}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Decode(c.name, c.bytes)) << c.name;
        EXPECT_EQ(image->Height, 2) << c.name;
        EXPECT_EQ(At(0, 0), c.bottom) << c.name;
        EXPECT_EQ(At(0, 1), c.top) << c.name;
    }
}

// The picture A B C over D E F, stored from each corner that the descriptor can name.
TEST_F(ImageDecoderTest, TgaIsTurnedToItsBottomLeftOriginFromEveryCorner) {
    const auto stored = [](int k) {  // blue, green, red, alpha of pixel k (A = 0 ... F = 5)
        return TBytes{std::uint8_t(10 * k), std::uint8_t(10 * k + 1), std::uint8_t(10 * k + 2),
                      std::uint8_t(10 * k + 3)};
    };
    // The order lists which picture pixel is stored at each position. Bit 0x20 puts the top row
    // first and bit 0x10 runs rows from right to left, so 0x10 alone stores F E D C B A.
    const struct {
        const char* what;
        std::uint8_t descriptor;
        std::vector<int> order;
    } cases[] = {
        {"bottom left", 0x00, {3, 4, 5, 0, 1, 2}},
        {"bottom right", 0x10, {5, 4, 3, 2, 1, 0}},
        {"top left", 0x20, {0, 1, 2, 3, 4, 5}},
        {"top right", 0x30, {2, 1, 0, 5, 4, 3}},
    };
    const int expected[2][3] = {{3, 4, 5}, {0, 1, 2}};  // bottom row first
    for (const auto& c : cases) {
        TgaLayout tga;
        tga.width = 3;
        tga.height = 2;
        tga.bits = 32;
        tga.descriptor = std::uint8_t(c.descriptor | 8);  // 8 alpha bits
        for (int k : c.order) {
            const TBytes pixel = stored(k);
            tga.pixels.insert(tga.pixels.end(), pixel.begin(), pixel.end());
        }
        ASSERT_TRUE(Decode("a.tga", MakeTga(tga))) << c.what;
        for (int row = 0; row < 2; ++row) {
            for (int x = 0; x < 3; ++x) {
                const int k = expected[row][x];
                // Pixel 4 is stored as 40, 41, 42, 43 and must come out as (42, 41, 40, 43): red
                // and blue change places, alpha stays.
                EXPECT_EQ(At(x, row), (TRgba{10 * k + 2, 10 * k + 1, 10 * k, 10 * k + 3}))
                    << c.what << ", " << x << "," << row;
            }
        }
    }
}

// One input that must be refused. The extension of the name selects the decoder, and the
// description appears when a file is accepted after all.
struct DamagedFile {
    std::string what;
    QString name;
    TBytes bytes;
};

// Takes absolute values so that a negative dimension still gets a full set of pixel bytes; the
// refusal then has to come from the dimension, not from missing data. A width of 3 gives rows of
// (9 + 3) / 4 * 4 = 12 bytes.
BmpLayout Bmp24(std::int32_t width, std::int32_t height) {
    BmpLayout bmp;
    bmp.width = width;
    bmp.height = height;
    const std::int64_t rowBytes = (std::int64_t(std::abs(width)) * 3 + 3) / 4 * 4;
    bmp.pixels.assign(std::size_t(rowBytes * std::abs(std::int64_t(height))), 0x40);
    return bmp;
}

// The count stated in the header and the number of entries really written are separate, so that a
// test can make them disagree.
BmpLayout Bmp8(std::uint32_t colors, std::size_t entriesPresent) {
    BmpLayout bmp;
    bmp.bits = 8;
    bmp.colorsUsed = colors;
    bmp.between.assign(entriesPresent * 4, 0x55);
    bmp.pixels = {0, 0, 0, 0};
    return bmp;
}

TgaLayout Tga24(std::uint16_t width, std::uint16_t height) {
    TgaLayout tga;
    tga.width = width;
    tga.height = height;
    tga.pixels.assign(std::size_t(width) * height * 3, 0x40);
    return tga;
}

// The length must not exceed the size of the input, since resize would then append zeros instead
// of cutting.
TBytes Prefix(TBytes bytes, std::size_t length) {
    bytes.resize(length);
    return bytes;
}

// Builds the list for DamagedFilesAreRefusedQuietly. Many entries start from a consistent layout
// and change a single field, so that a refusal points to one particular check.
std::vector<DamagedFile> DamagedFiles() {
    std::vector<DamagedFile> files;
    const auto bmp = [&](const std::string& what, const BmpLayout& layout) {
        files.push_back({"BMP: " + what, "d.bmp", MakeBmp(layout)});
    };
    const auto tga = [&](const std::string& what, const TgaLayout& layout) {
        files.push_back({"TGA: " + what, "d.tga", MakeTga(layout)});
    };
    bmp("width 0", Bmp24(0, 4));
    bmp("height 0", Bmp24(4, 0));
    bmp("negative width", Bmp24(-4, 4));
    bmp("width above 16384", Bmp24(16385, 1));
    bmp("height below -16384", Bmp24(1, -16385));
    BmpLayout huge = Bmp24(1, 1);
    // One below the widths and heights refused above, so the size limit does not catch it. The
    // rows would need 49152 * 16384 bytes, which has to be compared with what the file holds.
    huge.width = huge.height = 16384;
    bmp("16384 x 16384 in a tiny file", huge);
    BmpLayout shortData = Bmp24(3, 5);
    shortData.pixels.pop_back();
    bmp("pixel data one byte short", shortData);
    BmpLayout shortStated = Bmp24(3, 5);
    // Five rows of 12 bytes need 60.
    shortStated.imageSize = 59;
    bmp("stated image size below what the rows need", shortStated);
    BmpLayout farOffset = Bmp24(3, 5);
    farOffset.dataOffset = 1000;
    farOffset.pixels.clear();
    bmp("pixel data offset past the end", farOffset);
    BmpLayout overflowingOffset = Bmp24(3, 5);
    // Added in 32 bits, this offset plus the 60 bytes of pixels would wrap round to 44 and seem to
    // lie inside the file.
    overflowingOffset.dataOffset = 0xFFFFFFF0;
    overflowingOffset.pixels.clear();
    bmp("pixel data offset near 4 GiB", overflowingOffset);
    // The table's bytes (or the header's) would be drawn as pixels.
    BmpLayout intoTable = Bmp8(4, 4);
    // Points at the third of four table entries. The four pixel bytes needed are present from
    // there on, so a check against the file's end alone would let it pass.
    intoTable.dataOffset = 14 + 40 + 8;
    bmp("pixel data offset inside the colour table", intoTable);
    BmpLayout intoHeader = Bmp24(3, 5);
    intoHeader.dataOffset = 30;
    bmp("pixel data offset inside the information header", intoHeader);
    BmpLayout intoMasks = Bmp24(2, 2);
    intoMasks.bits = 16;
    intoMasks.compression = 3;
    for (std::uint32_t mask : {0xF800u, 0x07E0u, 0x001Fu}) {
        PutLe32(intoMasks.between, mask);
    }
    // The masks occupy bytes 54 to 65, and this offset of 58 falls on the second one.
    intoMasks.dataOffset = 14 + 40 + 4;
    bmp("pixel data offset inside the masks", intoMasks);
    BmpLayout intoLongHeader = Bmp24(3, 5);
    intoLongHeader.headerSize = 124;
    intoLongHeader.between.assign(124 - 40, 0);
    intoLongHeader.dataOffset = 14 + 100;
    bmp("pixel data offset inside a 124-byte header", intoLongHeader);
    // All 257 entries are present, so only the count itself can be the reason to refuse.
    bmp("colour count 257", Bmp8(257, 257));
    // Times four bytes per entry, this count wraps to 0 in 32 bits and would look like an empty
    // table.
    bmp("colour count 0x80000000", Bmp8(0x80000000, 256));
    BmpLayout shortTable = Bmp8(16, 3);
    // Without pixels the file ends inside the table, after 3 of the 16 entries it states.
    shortTable.pixels.clear();
    bmp("colour table cut short", shortTable);
    BmpLayout signature = Bmp24(1, 1);
    signature.signature = 0x4142;
    bmp("signature", signature);
    BmpLayout core = Bmp24(1, 1);
    core.headerSize = 12;
    bmp("core header", core);
    BmpLayout rle = Bmp8(0, 256);
    rle.compression = 1;
    bmp("run-length compression", rle);
    BmpLayout oneBit = Bmp8(2, 2);
    oneBit.bits = 1;
    bmp("1 bit per pixel", oneBit);
    files.push_back({"BMP: shorter than its header", "s.bmp", Prefix(MakeBmp(Bmp24(2, 2)), 30)});
    files.push_back({"BMP: empty", "e.bmp", {}});

    tga("width 0", Tga24(0, 2));
    tga("height 0", Tga24(2, 0));
    tga("width above 16384", Tga24(20000, 1));
    TgaLayout shortPixels = Tga24(3, 3);
    shortPixels.pixels.pop_back();
    tga("pixel data one byte short", shortPixels);
    TgaLayout runLength = Tga24(2, 2);
    runLength.imageType = 10;
    tga("run-length image type", runLength);
    TgaLayout colorMap = Tga24(2, 2);
    colorMap.colorMapType = 1;
    tga("colour map", colorMap);
    TgaLayout depth16 = Tga24(2, 2);
    depth16.bits = 16;
    tga("16 bits per pixel", depth16);
    TgaLayout longId = Tga24(2, 2);
    longId.id.assign(255, 1);
    // The pixels need 12 bytes and only 10 are there. The file as a whole is far longer because of
    // the 255-byte ID, so the check must leave the ID out of the count.
    longId.pixels.resize(10);
    tga("ID field eats the pixel data", longId);
    files.push_back({"TGA: shorter than its header", "s.tga", Prefix(MakeTga(Tga24(2, 2)), 10)});

    const TBytes jpeg = SolidImage(".jpg", 32, 200, 100, 50);
    files.push_back({"JPEG: empty", "e.jpg", {}});
    files.push_back({"JPEG: not a JPEG", "n.jpg", MakeBmp(Bmp24(2, 2))});
    files.push_back({"JPEG: cut in half", "h.jpg", Prefix(jpeg, jpeg.size() / 2)});
    files.push_back({"JPEG: end marker missing", "m.jpg", Prefix(jpeg, jpeg.size() - 2)});
    TBytes corrupt = jpeg;
    // Starts in the second half, behind the headers, and stops short of the last two bytes so that
    // the end marker stays intact.
    for (std::size_t i = corrupt.size() / 2; i < corrupt.size() - 2; i += 7) {
        corrupt[i] = 0xFF;  // stray markers inside the entropy-coded data
    }
    files.push_back({"JPEG: corrupt data", "c.jpg", corrupt});
    files.push_back(
        {"JPEG: width above 16384", "w.jpg", MakeJpeg(16385, 1, 1, TBytes(16385, 128), false, 50)});
    return files;
}

TEST_F(ImageDecoderTest, DamagedFilesAreRefusedQuietly) {
    // By default libjpeg prints its messages to stderr, so the capture has to be in place before
    // the first decode.
    StderrCapture stderrText;
    for (const DamagedFile& file : DamagedFiles()) {
        EXPECT_FALSE(Decode(file.name, file.bytes)) << file.what;
    }
    EXPECT_EQ(stderrText.Finish(), "");
}

TEST_F(ImageDecoderTest, JpegLoadsBottomRowFirstInEveryColourModel) {
    const int side = 32;  // the halves fill whole blocks: their colours survive the coding
    // The colours of the CMYK case come from ink times black: 200 * 128 / 255 is about 100, while
    // a black value of 255 leaves the colour unchanged.
    const struct {
        const char* what;
        int components;
        bool progressive;
        TBytes top, bottom;  // stored pixel of each half
        TRgba expectedTop, expectedBottom;
    } cases[] = {
        {"RGB", 3, false, {220, 30, 40}, {20, 40, 200}, {220, 30, 40, 255}, {20, 40, 200, 255}},
        {"progressive",
         3,
         true,
         {220, 30, 40},
         {20, 40, 200},
         {220, 30, 40, 255},
         {20, 40, 200, 255}},
        {"grey", 1, false, {200}, {50}, {200, 200, 200, 255}, {50, 50, 50, 255}},
        // Inverted inks: red is (220, 30, 40) with no black; the grey has half of its black.
        {"CMYK",
         4,
         false,
         {220, 30, 40, 255},
         {200, 200, 200, 128},
         {220, 30, 40, 255},
         {100, 100, 100, 255}},
    };
    for (const auto& c : cases) {
        TBytes rows;
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                // The rows are handed to the encoder top first, while the decoded picture has its
                // bottom row at 0; the checks below therefore expect c.bottom at row 0.
                const TBytes& pixel = y < side / 2 ? c.top : c.bottom;
                rows.insert(rows.end(), pixel.begin(), pixel.end());
            }
        }
        const TBytes file = MakeJpeg(side, side, c.components, rows, c.progressive);
        ASSERT_TRUE(Decode("a.jpg", file)) << c.what;
        EXPECT_EQ(image->Width, side);
        EXPECT_EQ(image->Height, side);
        for (int x : {0, side - 1}) {
            const TRgba bottom = At(x, 0);
            const TRgba top = At(x, side - 1);
            for (int channel = 0; channel < 4; ++channel) {
                // JPEG coding is lossy, so a difference of up to 4 is accepted.
                EXPECT_NEAR(bottom[channel], c.expectedBottom[channel], 4) << c.what;
                EXPECT_NEAR(top[channel], c.expectedTop[channel], 4) << c.what;
            }
        }
    }
}

// Offsets of the marker segments of a JPEG file from its first segment up to its first scan.
std::vector<std::size_t> JpegSegments(const TBytes& bytes) {
    std::vector<std::size_t> offsets;
    std::size_t i = 2;  // behind the start marker
    // Needs four bytes for a marker and its length, and stops at a byte that does not begin a
    // marker.
    while (i + 4 <= bytes.size() && bytes[i] == 0xFF) {
        offsets.push_back(i);
        // The start of the scan is recorded before leaving, so the last offset is the scan's.
        // Behind it comes coded data that cannot be walked by lengths.
        if (bytes[i + 1] == 0xDA) {
            break;
        }
        // The big-endian length counts its own two bytes but not the two of the marker: a length
        // of 16 moves the offset by 18.
        i += 2 + std::size_t((bytes[i + 2] << 8) | bytes[i + 3]);
    }
    return offsets;
}

TBytes Inserted(TBytes bytes, std::size_t at, const TBytes& insert) {
    bytes.insert(bytes.begin() + std::ptrdiff_t(at), insert.begin(), insert.end());
    return bytes;
}

// The same file with another size in its frame header.
TBytes WithFrameSize(TBytes bytes, int width, int height) {
    for (std::size_t at : JpegSegments(bytes)) {
        // 0xC0 is the baseline frame and 0xC2 the progressive one. Marker, length and one
        // precision byte come first, so the height starts at offset 5 and the width at 7, high
        // byte first. Only the claimed size changes, not the coded data.
        if (bytes[at + 1] == 0xC0 || bytes[at + 1] == 0xC2) {
            bytes[at + 5] = std::uint8_t(height >> 8);
            bytes[at + 6] = std::uint8_t(height);
            bytes[at + 7] = std::uint8_t(width >> 8);
            bytes[at + 8] = std::uint8_t(width);
        }
    }
    return bytes;
}

TBytes GradientJpeg(int side, bool progressive) {
    TBytes rows;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            // The values stay distinct up to a side of 16, where the largest is 240; beyond that
            // they would wrap at 256.
            rows.insert(rows.end(), {std::uint8_t(16 * x), std::uint8_t(16 * y), 90});
        }
    }
    return MakeJpeg(side, side, 3, rows, progressive);
}

// A warning that leaves every pixel decoded does not refuse the file.
TEST_F(ImageDecoderTest, JpegWarningsThatLoseNoPixelPassUnnoticed) {
    const TBytes clean = GradientJpeg(16, false);
    ASSERT_TRUE(Decode("clean.jpg", clean));
    const std::vector<std::uint8_t> expected(image->Pixels.get(),
                                             image->Pixels.get() + image->PixelBytes());
    const std::vector<std::size_t> segments = JpegSegments(clean);
    // The cases below index the segments directly, so the walk must have found enough of them
    // first.
    ASSERT_GE(segments.size(), 4u);
    ASSERT_EQ(clean[segments[0] + 1], 0xE0) << "the JFIF segment comes first";
    TBytes revision9 = clean;
    // Marker, length and the five-byte JFIF identifier take nine bytes, which puts the major
    // revision at offset 9.
    revision9[segments[0] + 9] = 9;
    const struct {
        const char* what;
        TBytes bytes;
    } cases[] = {
        {"stray bytes between two markers", Inserted(clean, segments[1], {0x00, 0x12, 0x34})},
        {"stray bytes before the scan", Inserted(clean, segments.back(), {0x55})},
        {"an unknown application marker",
         Inserted(clean, segments[1], {0xFF, 0xE9, 0x00, 0x06, 'a', 'b', 'c', 'd'})},
        {"JFIF revision 9", revision9},
    };
    StderrCapture stderrText;
    for (const auto& c : cases) {
        ASSERT_TRUE(Decode("warned.jpg", c.bytes)) << c.what;
        // The coded data is the same as in the clean file, so the pixels must match byte for byte,
        // without a tolerance.
        EXPECT_EQ(std::vector<std::uint8_t>(image->Pixels.get(),
                                            image->Pixels.get() + image->PixelBytes()),
                  expected)
            << c.what;
    }
    EXPECT_EQ(stderrText.Finish(), "");
}

// A peak of -1 means that the measurement failed; it is not a size.
struct TReservation {
    std::int64_t peakBytes = -1;
    bool decoded = false;
};

// Reads one number from the Linux process status, where a line looks like "VmSize:" followed by
// blanks, a number and kB. The field name includes its colon, and -1 means that no such line was
// found.
std::int64_t StatusKilobytes(const char* field) {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    char line[256];
    std::int64_t kilobytes = -1;
    const std::size_t length = std::strlen(field);
    while (status != nullptr && std::fgets(line, sizeof line, status) != nullptr) {
        if (std::strncmp(line, field, length) == 0) {
            kilobytes = std::strtoll(line + length, nullptr, 10);
        }
    }
    if (status != nullptr) {
        std::fclose(status);
    }
    return kilobytes;
}

// Address space that `work` reserves at its peak beyond what the process held before. The
// kernel measures it in a child process, whose peak starts at its size; it counts every
// reservation, libjpeg's as well as ours, whether or not the pages are touched.
TReservation PeakReservation(const std::function<bool()>& work) {
    int channel[2];
    if (pipe(channel) != 0) {
        return {};
    }
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        const std::int64_t before = StatusKilobytes("VmSize:");
        const bool decoded = work();
        // The peak is read after the work, and the size before it is taken off. The status file
        // counts in units of 1024 bytes.
        const std::int64_t measured[2] = {(StatusKilobytes("VmPeak:") - before) * 1024, decoded};
        const bool written = write(channel[1], measured, sizeof measured) == sizeof measured;
        // Leaves without running the exit handlers or flushing the stdio buffers copied from the
        // test process, either of which could act or print twice.
        _exit(written ? 0 : 1);
    }
    // The parent must drop its own write end, or the read below would wait forever if the child
    // died before writing.
    close(channel[1]);
    std::int64_t measured[2] = {-1, 0};
    const bool read =
        child > 0 && ::read(channel[0], measured, sizeof measured) == ssize_t(sizeof measured);
    close(channel[0]);
    int status = 0;
    if (child > 0) {
        // Reaps the child after reading. A crash or a nonzero exit status turns the result into a
        // failed measurement.
        waitpid(child, &status, 0);
    }
    if (!read || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return {};
    }
    return {measured[0], measured[1] != 0};
}

// Writing the pointer to a volatile variable keeps the optimizer from dropping the otherwise
// unused allocation of the control run.
std::uint8_t* volatile reservationSink = nullptr;

// The header of a file a few KB long claims 16384 x 16384 pixels.
TEST(ImageDecoderMemory, ASmallFileClaimingAHugePictureIsRefusedWithoutReservingMuch) {
    constexpr std::int64_t kFewTensOfMegabytes = std::int64_t(64) << 20;
    // Proves first that an untouched reservation of 256 MiB shows up; without that, a low figure
    // in the cases below would mean nothing.
    const TReservation control = PeakReservation([] {
        reservationSink = new std::uint8_t[std::size_t(256) << 20];
        delete[] reservationSink;
        return true;
    });
    ASSERT_GE(control.peakBytes, std::int64_t(256) << 20) << "the measure sees a reservation";

    const struct {
        const char* what;
        TBytes bytes;
    } cases[] = {
        {"progressive", WithFrameSize(GradientJpeg(16, true), 16384, 16384)},
        {"sequential", WithFrameSize(GradientJpeg(16, false), 16384, 16384)},
    };
    for (const auto& c : cases) {
        ASSERT_LT(c.bytes.size(), 8000u) << c.what;
        KeepAsSeed("huge.jpg", c.bytes);
        const TReservation reserved =
            PeakReservation([&] { return DecodeJpeg(c.bytes).has_value(); });
        // A failed measurement gives -1, which would pass the upper limit below, so it has to be
        // ruled out first.
        ASSERT_GE(reserved.peakBytes, 0) << c.what;
        EXPECT_FALSE(reserved.decoded) << c.what;
        EXPECT_LT(reserved.peakBytes, kFewTensOfMegabytes) << c.what;
    }
}

// Beyond the fixed part of the budget: 64 MiB of picture and 48 MiB of coefficient buffers
// from a file of some 50 KB.
TEST(ImageDecoderMemory, ALargeSmoothProgressivePictureStillDecodes) {
    const int side = 4096;
    const TBytes rows(std::size_t(side) * side * 3, 0x80);
    const TBytes file = MakeJpeg(side, side, 3, rows, true, 90);
    const std::optional<TDecodedImage> image = DecodeJpeg(file);
    ASSERT_TRUE(image) << file.size() << " bytes";
    EXPECT_EQ(image->Width, side);
    // The last four bytes are the top right pixel, reached only when the whole picture has been
    // filled.
    const std::uint8_t* last = image->Pixels.get() + image->PixelBytes() - 4;
    EXPECT_EQ((TRgba{last[0], last[1], last[2], last[3]}), (TRgba{128, 128, 128, 255}));
}

TEST(ImageDecoderBits, ExpandBitsSpansTheFullRangeMonotonically) {
    for (int bits = 1; bits <= 8; ++bits) {
        const std::uint32_t top = (1u << bits) - 1;
        EXPECT_EQ(ExpandBits(0, bits), 0) << bits;
        EXPECT_EQ(ExpandBits(top, bits), 255) << bits;
        // Up to 8 bits, neighbouring values must stay distinct, so the comparison is strict.
        for (std::uint32_t v = 1; v <= top; ++v) {
            EXPECT_LT(ExpandBits(v - 1, bits), ExpandBits(v, bits)) << bits << " bits, value " << v;
        }
    }
    // 0x1AB is 110101011 in binary; dropping the lowest of its nine bits leaves 11010101, or 0xD5.
    EXPECT_EQ(ExpandBits(0x1AB, 9), 0xD5) << "wide fields keep their top byte";
    EXPECT_EQ(ExpandBits(0xFFFFFFFF, 32), 0xFF);
    EXPECT_EQ(ExpandBits(0x00FFFFFF, 32), 0x00);
    // The mask 0x07E0 covers bits 5 to 10: a shift of 5 and a width of 6.
    EXPECT_EQ(LowestSetBit(0x07E0), 5);
    EXPECT_EQ(CountBits(0x07E0), 6);
}

}  // namespace
