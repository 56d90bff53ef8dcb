// PCD files (the Point Cloud Library's): ASCII, binary and LZF-compressed binary.
#include "model/PointCloud.h"

#include <lzf.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <sstream>

namespace {

// X, Y, Z and NX, NY, NZ must stay side by side in this order: Assign gets the index into the
// point's array by subtracting the first of the three.
enum class TRole { None, X, Y, Z, NX, NY, NZ, Rgb, Rgba, Intensity };

// One column of the file. The defaults stand when the header has no such line: without COUNT a
// field holds one value, without SIZE and TYPE it is a four-byte float.
struct TField {
    std::string name;
    TRole role = TRole::None;
    TValueType type = TValueType::Float32;
    std::size_t size = 4;
    std::size_t count = 1;
    std::size_t offset = 0;  // in a binary record
    std::size_t Bytes() const { return size * count; }
};

enum class TData { Ascii, Binary, Compressed };

// What the header lines give, filled by ParseHeader. The offsets, and with them RecordSize, mean
// nothing until Finish has run.
struct TPcdHeader {
    std::vector<TField> fields;
    std::uint64_t points = 0;
    TData data = TData::Ascii;
    std::size_t bodyStart = 0;
    // The fields lie without gaps, so the last one's end is the record's length: four floats x, y,
    // z and rgb put rgb at 12, and 12 + 4 = 16 bytes.
    std::size_t RecordSize() const {
        return fields.empty() ? 0 : fields.back().offset + fields.back().Bytes();
    }
};

// Names match exactly, case included. A field of another name gets None: its values are still
// stepped over, so that the fields after it are found.
TRole RoleOf(const std::string& name) {
    static const std::pair<const char*, TRole> kRoles[] = {
        {"x", TRole::X},         {"y", TRole::Y},         {"z", TRole::Z},
        {"normal_x", TRole::NX}, {"normal_y", TRole::NY}, {"normal_z", TRole::NZ},
        {"rgb", TRole::Rgb},     {"rgba", TRole::Rgba},   {"intensity", TRole::Intensity},
    };
    for (const auto& [known, role] : kRoles) {
        if (name == known) {
            return role;
        }
    }
    return TRole::None;
}

// PCD gives a type in two halves, a letter and a size in bytes: 'F' with 8 is Float64, 'U' with 2
// is UInt16. A pair with no type here, such as 'F' with 2, gives nullopt, which damages the
// header.
std::optional<TValueType> TypeOf(char kind, std::size_t size) {
    switch (kind) {
        case 'F':
            return size == 4   ? std::optional(TValueType::Float32)
                   : size == 8 ? std::optional(TValueType::Float64)
                               : std::nullopt;
        case 'U':
            return size == 1   ? std::optional(TValueType::UInt8)
                   : size == 2 ? std::optional(TValueType::UInt16)
                   : size == 4 ? std::optional(TValueType::UInt32)
                   : size == 8 ? std::optional(TValueType::UInt64)
                               : std::nullopt;
        case 'I':
            return size == 1   ? std::optional(TValueType::Int8)
                   : size == 2 ? std::optional(TValueType::Int16)
                   : size == 4 ? std::optional(TValueType::Int32)
                   : size == 8 ? std::optional(TValueType::Int64)
                               : std::nullopt;
        default:
            return std::nullopt;
    }
}

// The whole word must be the number: "12a" and an empty word fail, and so does "-1" for the
// unsigned values read here.
template <typename T>
bool Number(const std::string& word, T& value) {
    const auto result = std::from_chars(word.data(), word.data() + word.size(), value);
    return result.ec == std::errc() && result.ptr == word.data() + word.size();
}

// One header line's values, each field's in turn.
bool ParseFieldLine(const std::string& key, std::istringstream& line, TPcdHeader& header) {
    std::vector<std::string> values;
    for (std::string word; line >> word;) {
        values.push_back(word);
    }
    // FIELDS sets how many fields there are, so it has to come before SIZE, TYPE and COUNT, whose
    // values are matched to the fields by position.
    if (key == "FIELDS") {
        header.fields.resize(values.size());
        for (std::size_t f = 0; f < values.size(); ++f) {
            header.fields[f].name = values[f];
            header.fields[f].role = RoleOf(values[f]);
        }
        return !values.empty() && values.size() <= 4096;
    }
    // One value for each field, no more and no fewer; otherwise the values could not be matched to
    // their fields.
    if (values.size() != header.fields.size()) {
        return false;
    }
    for (std::size_t f = 0; f < values.size(); ++f) {
        TField& field = header.fields[f];
        // The size is taken as it stands. Finish compares it with the size of the field's type and
        // refuses the header when they differ.
        if (key == "SIZE" && !Number(values[f], field.size)) {
            return false;
        }
        // The limits keep a record's size far from overflow: 4096 fields of 100000 values of 8
        // bytes are 3276800000 bytes.
        if (key == "COUNT" &&
            (!Number(values[f], field.count) || field.count == 0 || field.count > 100000)) {
            return false;
        }
        if (key == "TYPE") {
            // Uses the size known so far. A TYPE line read before its SIZE line takes the default
            // of 4, so 'F' becomes Float32, and a later SIZE of 8 makes Finish refuse the header.
            const auto type =
                values[f].size() == 1 ? TypeOf(values[f][0], field.size) : std::nullopt;
            if (!type) {
                return false;
            }
            field.type = *type;
        }
    }
    return true;
}

bool ParseData(std::istringstream& line, TPcdHeader& header) {
    std::string kind;
    line >> kind;
    // -1 is none of the enumerators; it marks an unknown word, which the return below turns into
    // false.
    header.data = kind == "ascii"               ? TData::Ascii
                  : kind == "binary"            ? TData::Binary
                  : kind == "binary_compressed" ? TData::Compressed
                                                : TData(-1);
    return int(header.data) >= 0;
}

// Works out what depends on several header lines together, so it runs once DATA has ended the
// header: the offsets need the final sizes and counts. Returns false when a size does not fit its
// type or a coordinate is missing.
bool Finish(TPcdHeader& header) {
    std::size_t offset = 0;
    for (TField& field : header.fields) {
        if (SizeOf(field.type) != field.size) {
            return false;
        }
        field.offset = offset;
        offset += field.Bytes();
        // Packed colours are four bytes whatever their type; a coordinate is a number.
        const bool packed = field.role == TRole::Rgb || field.role == TRole::Rgba;
        // Assign copies exactly four bytes for a packed colour, so a colour field of another size
        // loses its role. The field keeps its place in the record and the points are read without
        // it.
        if ((packed && field.size != 4) ||
            (!packed && field.role != TRole::None && field.size > 8)) {
            field.role = TRole::None;
        }
    }
    const auto has = [&header](TRole role) {
        return std::any_of(header.fields.begin(), header.fields.end(),
                           [role](const TField& field) { return field.role == role; });
    };
    return has(TRole::X) && has(TRole::Y) && has(TRole::Z);
}

// Reads line by line up to DATA, the one way to a valid header; bytes that end before it give
// nullopt. Lines with other keys are passed over, so the number of points comes from POINTS alone.
std::optional<TPcdHeader> ParseHeader(std::string_view bytes) {
    TPcdHeader header;
    std::size_t at = 0;
    while (at < bytes.size()) {
        // A last line without a newline runs to the end of the bytes. `at` then lands one past the
        // end, which stops the loop.
        const std::size_t end = std::min(bytes.find('\n', at), bytes.size());
        std::istringstream line{std::string(bytes.substr(at, end - at))};
        at = end + 1;
        std::string key;
        line >> key;
        bool ok = true;
        if (key == "FIELDS" || key == "SIZE" || key == "TYPE" || key == "COUNT") {
            // SIZE comes before TYPE in every file we know; TYPE is read with the size given.
            ok = ParseFieldLine(key, line, header);
        } else if (key == "POINTS") {
            std::string count;
            line >> count;
            ok = Number(count, header.points);
        } else if (key == "DATA") {
            // When the DATA line has no newline, `at` is one past the end; held to the size, it
            // gives an empty body instead of a start outside the bytes.
            header.bodyStart = std::min(at, bytes.size());
            return ParseData(line, header) && Finish(header) ? std::optional(header) : std::nullopt;
        }
        if (!ok) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// Reads the roles as Finish left them, so a colour field that lost its role adds no colours.
// Normals need all three parts, and alpha comes with "rgba" but not with "rgb".
TPointLayout LayoutOf(const TPcdHeader& header) {
    TPointLayout layout;
    const auto has = [&header](TRole role) {
        return std::any_of(header.fields.begin(), header.fields.end(),
                           [role](const TField& field) { return field.role == role; });
    };
    layout.colours = has(TRole::Rgb) || has(TRole::Rgba);
    layout.alpha = has(TRole::Rgba);
    layout.normals = has(TRole::NX) && has(TRole::NY) && has(TRole::NZ);
    layout.intensity = has(TRole::Intensity);
    return layout;
}

// Packed colours: the bits of a float (or an integer) as 0xAARRGGBB.
void AssignPacked(TPoint& point, std::uint32_t bits, bool alpha) {
    // 0x80FF8000 gives red 255, green 128, blue 0 and alpha 128, or alpha 255 when the field is
    // "rgb", whose top byte is not used.
    point.colour = {float((bits >> 16) & 0xff), float((bits >> 8) & 0xff), float(bits & 0xff),
                    alpha ? float(bits >> 24) : 255.0f};
}

// `at` points to the field's first value. Where COUNT is above 1, the values after it are not
// used.
void Assign(TPoint& point, const TField& field, const char* at) {
    switch (field.role) {
        case TRole::X:
        case TRole::Y:
        case TRole::Z:
            point.xyz[std::size_t(field.role) - std::size_t(TRole::X)] = ValueAt(at, field.type);
            break;
        case TRole::NX:
        case TRole::NY:
        case TRole::NZ:
            point.normal[std::size_t(field.role) - std::size_t(TRole::NX)] =
                float(ValueAt(at, field.type));
            break;
        case TRole::Rgb:
        case TRole::Rgba: {
            std::uint32_t bits = 0;
            // Copied as raw bits, because a Float32 colour is not a number to convert but four
            // packed bytes. A record can also start at an address that does not suit an integer,
            // which memcpy allows.
            std::memcpy(&bits, at, 4);
            AssignPacked(point, bits, field.role == TRole::Rgba);
            break;
        }
        case TRole::Intensity:
            point.intensity = float(ValueAt(at, field.type));
            break;
        case TRole::None:
            break;
    }
}

// One ASCII line: each field's values in turn; false where it cannot be read.
bool ReadAsciiLine(std::string_view line, const TPcdHeader& header, TPoint& point) {
    std::size_t at = 0;
    // Gives the line's next word, or false at its end. '\r' counts as a space, so lines that end
    // in "\r\n" read like the others.
    const auto next = [&](std::string_view& word) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\r')) {
            ++at;
        }
        const std::size_t start = at;
        while (at < line.size() && line[at] != ' ' && line[at] != '\t' && line[at] != '\r') {
            ++at;
        }
        word = line.substr(start, at - start);
        return !word.empty();
    };
    for (const TField& field : header.fields) {
        // Every value of a field is taken from the line, also those not used: a field of COUNT 33
        // takes 33 words. Otherwise the fields after it would read the wrong columns.
        for (std::size_t k = 0; k < field.count; ++k) {
            std::string_view word;
            double value = 0;
            if (!next(word) || !ParseNumber(word, value)) {
                return false;
            }
            if (k > 0 || field.role == TRole::None) {
                continue;
            }
            if (field.role == TRole::Rgb || field.role == TRole::Rgba) {
                // As Float32 the text is the float whose bits are the colour, so it is narrowed to
                // float before its bits are taken. Otherwise the text is the packed integer
                // itself: 16711680 is 0xFF0000, pure red.
                const bool floating = field.type == TValueType::Float32;
                const std::uint32_t bits =
                    floating ? std::bit_cast<std::uint32_t>(float(value))
                             : std::uint32_t(std::clamp(value, 0.0, 4294967295.0));
                AssignPacked(point, bits, field.role == TRole::Rgba);
            } else {
                // Assign reads a value from bytes by the field's type, while the text is already a
                // double here. Its bytes and a copy of the field marked Float64 let ASCII values
                // go through the same Assign as binary ones.
                char raw[8];
                const double stored = value;
                std::memcpy(raw, &stored, 8);
                TField asDouble = field;
                asDouble.type = TValueType::Float64;
                Assign(point, asDouble, raw);
            }
        }
    }
    // Words left over make the line unreadable, as too few do.
    std::string_view rest;
    return !next(rest);
}

// A line that cannot be read is skipped and counted, and does not fail the file. With POINTS 100,
// 98 readable lines and 2 bad ones, the cloud gets 98 points, skippedLines is 2 and endsEarly is
// true.
std::optional<TPointCloud> ReadAscii(std::string_view body, const TPcdHeader& header) {
    // A first pass counts the lines that can be read; the collector reads them twice more.
    std::size_t readable = 0;
    std::size_t skipped = 0;
    TPoint point;
    const auto forEachLine = [&](auto&& take) {
        std::size_t at = 0;
        std::size_t taken = 0;
        // Stops once the promised number of lines has been read, so lines after that are neither
        // read nor counted as skipped.
        while (at < body.size() && taken < header.points) {
            const std::size_t end = std::min(body.find('\n', at), body.size());
            const std::string_view line = body.substr(at, end - at);
            at = end + 1;
            if (line.find_first_not_of(" \t\r") == std::string_view::npos) {
                continue;
            }
            taken += take(line) ? 1 : 0;
        }
    };
    forEachLine([&](std::string_view line) {
        const bool ok = ReadAsciiLine(line, header, point);
        readable += ok ? 1 : 0;
        skipped += ok ? 0 : 1;
        return ok;
    });
    std::size_t at = 0;
    TPointCollector collector(LayoutOf(header));
    // The lines have no fixed length, so the i-th point cannot be sought: the calls must come in
    // order from 0, and i == 0 starts a new pass from the top. Unreadable lines are passed over as
    // in the count; what one leaves in `target` is overwritten by the next readable line, which
    // sets the same fields.
    TPointCloud cloud = collector.Collect(readable, [&](std::size_t i, TPoint& target) {
        if (i == 0) {
            at = 0;
        }
        while (at < body.size()) {
            const std::size_t end = std::min(body.find('\n', at), body.size());
            const std::string_view line = body.substr(at, end - at);
            at = end + 1;
            if (ReadAsciiLine(line, header, target)) {
                return true;
            }
        }
        return false;
    });
    cloud.skippedLines = skipped;
    cloud.endsEarly = readable < header.points;
    return cloud;
}

std::optional<TPointCloud> ReadBinary(std::span<const char> body, const TPcdHeader& header) {
    const std::size_t record = header.RecordSize();
    // Whole records count, a cut one at the end does not: 1000 bytes in records of 16 hold 62
    // points. The record is never empty here, since Finish has asked for x, y and z.
    const std::size_t count =
        std::size_t(std::min<std::uint64_t>(header.points, body.size() / record));
    TPointCollector collector(LayoutOf(header));
    TPointCloud cloud = collector.CollectEach(count, [&](std::size_t i, TPoint& point) {
        const char* at = body.data() + i * record;
        for (const TField& field : header.fields) {
            Assign(point, field, at + field.offset);
        }
        return true;
    });
    cloud.endsEarly = count < header.points;
    return cloud;
}

// LZF gives back at most this many bytes for each it takes: a header that asks for more lies.
constexpr std::uint64_t kMostUnpackedPerByte = 100;

std::optional<TPointCloud> ReadCompressed(std::span<const char> body, const TPcdHeader& header,
                                          TPointReadError& error) {
    std::uint32_t packed = 0;
    std::uint32_t unpacked = 0;
    // The body starts with two four-byte sizes, packed and then unpacked; the compressed bytes
    // follow them.
    if (body.size() < 8) {
        error.code = "truncated";
        return std::nullopt;
    }
    std::memcpy(&packed, body.data(), 4);
    std::memcpy(&unpacked, body.data() + 4, 4);
    // All sizes are checked before the buffer is made. The unpacked size has to match the points
    // exactly and stay within 100 times the packed one, so 1000 packed bytes can ask for no more
    // than 100000.
    if (header.points > kMaxCloudPoints || unpacked != header.points * header.RecordSize() ||
        unpacked > std::uint64_t(packed) * kMostUnpackedPerByte) {
        error.code = "damaged\t\tthe PCD sizes do not fit its points";
        return std::nullopt;
    }
    // Unlike a plain binary body, a cut one gives no points at all: the block is unpacked as a
    // whole or not used.
    if (packed > body.size() - 8) {
        error.code = "truncated";
        return std::nullopt;
    }
    std::vector<char> fields(unpacked);
    if (unpacked > 0 &&
        lzf_decompress(body.data() + 8, packed, fields.data(), unpacked) != unpacked) {
        error.code = "damaged\t\tthe PCD's compressed points are damaged";
        return std::nullopt;
    }
    // Unpacked, each field's values follow one another, field after field.
    std::vector<std::size_t> starts;
    for (const TField& field : header.fields) {
        // With 10 points of floats x, y and z, the y values start at 10 * 4 = 40, and the y of
        // point 3 lies at 40 + 3 * 4 = 52.
        starts.push_back(std::size_t(header.points) * field.offset);
    }
    TPointCollector collector(LayoutOf(header));
    return collector.CollectEach(std::size_t(header.points), [&](std::size_t i, TPoint& point) {
        for (std::size_t f = 0; f < header.fields.size(); ++f) {
            const TField& field = header.fields[f];
            if (field.role != TRole::None) {
                Assign(point, field, fields.data() + starts[f] + i * field.Bytes());
            }
        }
        return true;
    });
}

}  // namespace

// On nullopt error.code says why: the code, a place (empty here) and a text, parted by tabs. A
// short ASCII or binary body is no error; it gives the points it holds, with endsEarly set.
std::optional<TPointCloud> ReadPcdPoints(std::span<const char> bytes, TPointReadError& error) {
    std::optional<TPcdHeader> header = ParseHeader({bytes.data(), bytes.size()});
    if (!header) {
        error.code = "damaged\t\tthe PCD header is damaged";
        return std::nullopt;
    }
    const std::span<const char> body = bytes.subspan(header->bodyStart);
    switch (header->data) {
        case TData::Ascii:
            return ReadAscii({body.data(), body.size()}, *header);
        case TData::Binary:
            return ReadBinary(body, *header);
        case TData::Compressed:
            return ReadCompressed(body, *header, error);
    }
    return std::nullopt;
}
