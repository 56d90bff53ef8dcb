// LAS files, versions 1.0 to 1.4 without compression, point formats 0 to 10, in the layout the
// ASPRS publishes.
#include "model/PointCloud.h"

#include <cmath>
#include <cstring>

namespace {

// Every version's header holds at least the fields up to the bounds.
constexpr std::size_t kLeastHeader = 227;
// Version 1.4 adds a 64-bit point count.
constexpr std::size_t kHeaderWithWideCount = 375;
// The point format's bits 7 and 6 mark LASzip compression.
constexpr std::uint8_t kCompressedBits = 0xc0;

// Copies the value out, since a record may start at any address and a cast pointer could be
// misaligned. The range is not checked here: the caller makes sure that at + sizeof(T) lies within
// the bytes. LAS stores its numbers little-endian, and they are taken as they lie.
template <typename T>
T Field(std::span<const char> bytes, std::size_t at) {
    T value;
    std::memcpy(&value, bytes.data() + at, sizeof(T));
    return value;
}

struct TFormat {
    std::size_t size;         // of the record without extra bytes
    int rgb;                  // the colours' place, -1 without
    bool wideClassification;  // formats 6 and up: a byte of its own at 16
};

// The place in the table is the point format's number. Format 3, for example, has 34 bytes: 20
// basic ones, 8 of GPS time and the colours from byte 28.
constexpr TFormat kFormats[] = {
    {20, -1, false}, {28, -1, false}, {26, 20, false}, {34, 28, false},
    {57, -1, false}, {63, 28, false}, {30, -1, true},  {36, 30, true},
    {38, 30, true},  {59, -1, true},  {67, 30, true},
};

struct TLasHeader {
    std::size_t pointStart = 0;
    std::size_t recordSize = 0;
    std::uint64_t points = 0;
    TFormat format{};
    std::array<double, 3> scale{};
    std::array<double, 3> offset{};
};

// Returns nothing and sets error.code at the first check that fails. A header it does return has a
// record size above 0 and a point start within the file; ReadLasPoints divides and subtracts on
// the strength of that.
std::optional<TLasHeader> ReadHeader(std::span<const char> bytes, TPointReadError& error) {
    const auto fail = [&error](const std::string& why) {
        error.code = "damaged\t\t" + why;
        return std::nullopt;
    };
    if (bytes.size() < 4 || std::memcmp(bytes.data(), "LASF", 4) != 0) {
        return fail("not a LAS file");
    }
    // The fields read before the wide count end below byte 227, so this one length check covers
    // them.
    if (bytes.size() < kLeastHeader) {
        error.code = "truncated";
        return std::nullopt;
    }
    const auto major = Field<std::uint8_t>(bytes, 24);
    const auto minor = Field<std::uint8_t>(bytes, 25);
    if (major != 1 || minor > 4) {
        return fail("LAS version " + std::to_string(major) + "." + std::to_string(minor) +
                    " is not known");
    }
    const auto headerSize = Field<std::uint16_t>(bytes, 94);
    TLasHeader header;
    header.pointStart = Field<std::uint32_t>(bytes, 96);
    const auto format = Field<std::uint8_t>(bytes, 104);
    header.recordSize = Field<std::uint16_t>(bytes, 105);
    header.points = Field<std::uint32_t>(bytes, 107);
    // Asked before the format's range: format 3 with bit 7 set reads 131 and would be reported as
    // an unknown format.
    if ((format & kCompressedBits) != 0) {
        error.code = "compressed-las";
        return std::nullopt;
    }
    if (headerSize < kLeastHeader || headerSize > bytes.size() || header.pointStart < headerSize ||
        header.pointStart > bytes.size()) {
        return fail("the LAS header's sizes and offsets do not fit the file");
    }
    // Longer records pass, since a file may add extra bytes to each; the step from record to
    // record is the header's size, not the table's.
    if (format > 10 || header.recordSize < kFormats[format].size) {
        return fail("LAS point format " + std::to_string(format) + " with records of " +
                    std::to_string(header.recordSize) + " bytes is not known");
    }
    header.format = kFormats[format];
    if (minor >= 4 && headerSize >= kHeaderWithWideCount) {
        header.points = Field<std::uint64_t>(bytes, 247);
    }
    for (std::size_t axis = 0; axis < 3; ++axis) {
        header.scale[axis] = Field<double>(bytes, 131 + axis * 8);
        header.offset[axis] = Field<double>(bytes, 155 + axis * 8);
        if (!std::isfinite(header.scale[axis]) || header.scale[axis] == 0 ||
            !std::isfinite(header.offset[axis])) {
            return fail("the LAS scale or offset is not a number");
        }
    }
    return header;
}

}  // namespace

std::optional<TPointCloud> ReadLasPoints(std::span<const char> bytes, TPointReadError& error,
                                         const TReleaseBytes& release) {
    const std::optional<TLasHeader> header = ReadHeader(bytes, error);
    if (!header) {
        return std::nullopt;
    }
    // A count beyond what the file holds: the points that are there show, with a warning.
    const std::uint64_t held = (bytes.size() - header->pointStart) / header->recordSize;
    // A file with room for 101 records of 34 bytes whose header claims 1000 gives 101 points and
    // sets endsEarly; a part of a record at the end is left out by the division.
    const auto count = std::size_t(std::min(header->points, held));
    TPointLayout layout;
    layout.colours = header->format.rgb >= 0;
    layout.colourScale = TColourScale::Wide;
    layout.intensity = true;
    layout.classification = true;
    const char* records = bytes.data() + header->pointStart;
    const TFormat& format = header->format;
    TPointCollector collector(layout);
    if (release) {
        // Turns a range of passed point numbers into their bytes: points 10 up to 20 of 34 bytes
        // each are 340 bytes from byte 340 of the records.
        collector.SetPassed([&](std::size_t first, std::size_t last) {
            release({records + first * header->recordSize, (last - first) * header->recordSize});
        });
    }
    TPointCloud cloud = collector.CollectEach(count, [&](std::size_t i, TPoint& point) {
        const std::span<const char> record(records + i * header->recordSize, header->recordSize);
        for (std::size_t axis = 0; axis < 3; ++axis) {
            // A stored 123456 with scale 0.01 and offset 500 becomes 1734.56.
            point.xyz[axis] =
                Field<std::int32_t>(record, axis * 4) * header->scale[axis] + header->offset[axis];
        }
        point.intensity = Field<std::uint16_t>(record, 12);
        // Formats below 6 share byte 15 between the class, in the low five bits, and three flags:
        // 0x62 gives class 2.
        point.classification = format.wideClassification ? Field<std::uint8_t>(record, 16)
                                                         : Field<std::uint8_t>(record, 15) & 0x1f;
        if (format.rgb >= 0) {
            for (std::size_t c = 0; c < 3; ++c) {
                point.colour[c] = Field<std::uint16_t>(record, std::size_t(format.rgb) + c * 2);
            }
        }
        return true;
    });
    cloud.endsEarly = count < header->points;
    // Heights are along Z.
    cloud.up = 3;
    return cloud;
}
