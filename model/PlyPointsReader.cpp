// PLY files of vertices without faces: scans, as scanners and photogrammetry write them.
#include "model/PointCloud.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <sstream>

namespace {

// X to Z, NX to NZ and Red to Alpha must each stay together in this order: Assign subtracts the
// first of a run to get the index into the point's array.
enum class TRole { None, X, Y, Z, NX, NY, NZ, Red, Green, Blue, Alpha, Intensity };

// For a list, `type` is the type of its items and the role stays None, since ParseProperty gives
// roles to single values alone.
struct TPlyProperty {
    TRole role = TRole::None;
    TValueType type = TValueType::Float32;
    bool list = false;
    TValueType countType = TValueType::UInt8;
    std::size_t offset = 0;  // in a binary record without lists
};

// One "element" of the header with its properties in file order, which is also the order of the
// values in each item of the body.
struct TPlyElement {
    std::string name;
    std::uint64_t count = 0;
    std::vector<TPlyProperty> properties;
    bool HasList() const {
        return std::any_of(properties.begin(), properties.end(),
                           [](const TPlyProperty& property) { return property.list; });
    }
    // Counts a list as a single item, so it is a true record size for an element without lists
    // alone; ReadBinary refuses lists before it uses it.
    std::size_t RecordSize() const {
        std::size_t size = 0;
        for (const TPlyProperty& property : properties) {
            size += SizeOf(property.type);
        }
        return size;
    }
};

enum class TPlyFormat { Ascii, Little, Big };

// The elements keep the header's order, because the body holds their items in that order: what
// stands before the vertices has to be passed to reach them.
struct TPlyHeader {
    TPlyFormat format = TPlyFormat::Ascii;
    std::vector<TPlyElement> elements;
    std::size_t bodyStart = 0;
};

// Both sets of PLY type names are known, the older "uchar" and the sized "uint8". Another name
// gives nullopt, and the header counts as damaged, since the size of the value would be unknown.
std::optional<TValueType> PlyType(const std::string& name) {
    static const std::pair<const char*, TValueType> kTypes[] = {
        {"char", TValueType::Int8},      {"int8", TValueType::Int8},
        {"uchar", TValueType::UInt8},    {"uint8", TValueType::UInt8},
        {"short", TValueType::Int16},    {"int16", TValueType::Int16},
        {"ushort", TValueType::UInt16},  {"uint16", TValueType::UInt16},
        {"int", TValueType::Int32},      {"int32", TValueType::Int32},
        {"uint", TValueType::UInt32},    {"uint32", TValueType::UInt32},
        {"float", TValueType::Float32},  {"float32", TValueType::Float32},
        {"double", TValueType::Float64}, {"float64", TValueType::Float64},
    };
    for (const auto& [known, type] : kTypes) {
        if (name == known) {
            return type;
        }
    }
    return std::nullopt;
}

TRole RoleOf(const std::string& name) {
    static const std::pair<const char*, TRole> kRoles[] = {
        {"x", TRole::X},
        {"y", TRole::Y},
        {"z", TRole::Z},
        {"nx", TRole::NX},
        {"ny", TRole::NY},
        {"nz", TRole::NZ},
        {"red", TRole::Red},
        {"green", TRole::Green},
        {"blue", TRole::Blue},
        {"alpha", TRole::Alpha},
        {"intensity", TRole::Intensity},
    };
    for (const auto& [known, role] : kRoles) {
        if (name == known) {
            return role;
        }
    }
    // Any name that begins with "scalar_" serves as intensity. When there are several,
    // ParseProperty keeps the role for the first.
    return name.rfind("scalar_", 0) == 0 ? TRole::Intensity : TRole::None;
}

bool ParseProperty(std::istringstream& line, TPlyElement& element) {
    std::string kind;
    std::string name;
    line >> kind;
    TPlyProperty property;
    if (kind == "list") {
        std::string countType;
        std::string itemType;
        line >> countType >> itemType >> name;
        const auto count = PlyType(countType);
        const auto item = PlyType(itemType);
        // A list's length has to be of an integer type.
        if (!count || !item || *count == TValueType::Float32 || *count == TValueType::Float64) {
            return false;
        }
        property.list = true;
        property.countType = *count;
        property.type = *item;
    } else {
        const auto type = PlyType(kind);
        line >> name;
        if (!type) {
            return false;
        }
        property.type = *type;
        property.role = RoleOf(name);
    }
    // A second property of the same role (two intensities) is read, not used.
    for (const TPlyProperty& known : element.properties) {
        // With two properties of one role the later would overwrite the earlier in each point. The
        // later one loses its role here but keeps its type, so its bytes or words are still
        // stepped over.
        if (property.role != TRole::None && known.role == property.role) {
            property.role = TRole::None;
        }
    }
    // Taken before the property is added, so it is the sum of the sizes before it: after float x,
    // y and z, a uchar red gets 12 and green 13.
    property.offset = element.RecordSize();
    element.properties.push_back(property);
    // The stream has failed when a word was missing, as in "property float" without a name.
    // Reaching the end of the row just after the name is no failure.
    return bool(line);
}

// The version after the format's name is not looked at. A header with no format line keeps the
// default, ASCII.
bool ParseFormat(std::istringstream& line, TPlyHeader& header) {
    std::string format;
    line >> format;
    if (format == "ascii") {
        header.format = TPlyFormat::Ascii;
    } else if (format == "binary_little_endian") {
        header.format = TPlyFormat::Little;
    } else if (format == "binary_big_endian") {
        header.format = TPlyFormat::Big;
    } else {
        return false;
    }
    return true;
}

// The count has to be a whole word of digits; a missing one fails as well, because from_chars
// finds no number in an empty word.
bool ParseElement(std::istringstream& line, TPlyHeader& header) {
    TPlyElement element;
    std::string count;
    line >> element.name >> count;
    const auto result = std::from_chars(count.data(), count.data() + count.size(), element.count);
    if (result.ec != std::errc() || result.ptr != count.data() + count.size()) {
        return false;  // negative, or no number
    }
    header.elements.push_back(element);
    return true;
}

// Finds "end_header" first, so that just the text before it is copied and parsed, not the points
// after it. Gives nullopt when the bytes do not start with "ply", a row cannot be parsed or the
// header does not end.
std::optional<TPlyHeader> ParseHeader(std::string_view bytes) {
    const std::size_t end = bytes.find("end_header");
    if (bytes.substr(0, 3) != "ply" || end == std::string_view::npos) {
        return std::nullopt;
    }
    TPlyHeader header;
    std::istringstream text{std::string(bytes.substr(0, end))};
    for (std::string row; std::getline(text, row);) {
        std::istringstream line(row);
        std::string word;
        line >> word;
        // Rows with other first words, such as "comment" and "obj_info", are passed over. A
        // property before the first element is refused, as there is no element to add it to.
        const bool ok = word == "format"     ? ParseFormat(line, header)
                        : word == "element"  ? ParseElement(line, header)
                        : word == "property" ? !header.elements.empty() &&
                                                   ParseProperty(line, header.elements.back())
                                             : true;
        if (!ok) {
            return std::nullopt;
        }
    }
    // The body starts after the newline that ends the "end_header" row. Searching for it also
    // steps over a '\r' before it; without a newline there is no place for a body to start.
    header.bodyStart = bytes.find('\n', end);
    if (header.bodyStart == std::string_view::npos) {
        return std::nullopt;
    }
    ++header.bodyStart;
    return header;
}

// An element of faces with a count of 0 does not count: such a file still holds nothing but
// points.
bool HoldsFaces(const TPlyHeader& header) {
    return std::any_of(header.elements.begin(), header.elements.end(), [](const TPlyElement& e) {
        return (e.name == "face" || e.name == "tristrips") && e.count > 0;
    });
}

// The pointer leads into `header`, so it is good as long as the header lives and its elements do
// not change. Null when no element is called "vertex".
const TPlyElement* VertexElement(const TPlyHeader& header) {
    for (const TPlyElement& element : header.elements) {
        if (element.name == "vertex") {
            return &element;
        }
    }
    return nullptr;
}

bool Has(const TPlyElement& vertex, TRole role) {
    return std::any_of(vertex.properties.begin(), vertex.properties.end(),
                       [role](const TPlyProperty& property) { return property.role == role; });
}

// Colours and normals need all their parts: red and green without blue give no colours, and alpha
// without colours is left out.
TPointLayout LayoutOf(const TPlyElement& vertex) {
    TPointLayout layout;
    layout.colours =
        Has(vertex, TRole::Red) && Has(vertex, TRole::Green) && Has(vertex, TRole::Blue);
    layout.alpha = layout.colours && Has(vertex, TRole::Alpha);
    layout.normals = Has(vertex, TRole::NX) && Has(vertex, TRole::NY) && Has(vertex, TRole::NZ);
    layout.intensity = Has(vertex, TRole::Intensity);
    for (const TPlyProperty& property : vertex.properties) {
        if (property.role == TRole::Red) {
            // The type of red decides the scale for all the channels. Integer types tell their
            // range by their width; floats do not, so their scale is left to be detected.
            const bool floating =
                property.type == TValueType::Float32 || property.type == TValueType::Float64;
            layout.colourScale = floating                ? TColourScale::Detected
                                 : IsWide(property.type) ? TColourScale::Wide
                                                         : TColourScale::Bytes;
        }
    }
    return layout;
}

// Both body formats end here, with the value already a double. None is accepted and does nothing,
// so the ASCII reader can pass on each single value without asking for its role.
void Assign(TPoint& point, TRole role, double value) {
    switch (role) {
        case TRole::X:
        case TRole::Y:
        case TRole::Z:
            point.xyz[std::size_t(role) - std::size_t(TRole::X)] = value;
            break;
        case TRole::NX:
        case TRole::NY:
        case TRole::NZ:
            point.normal[std::size_t(role) - std::size_t(TRole::NX)] = float(value);
            break;
        case TRole::Red:
        case TRole::Green:
        case TRole::Blue:
        case TRole::Alpha:
            point.colour[std::size_t(role) - std::size_t(TRole::Red)] = float(value);
            break;
        case TRole::Intensity:
            point.intensity = float(value);
            break;
        case TRole::None:
            break;
    }
}

// The words of an ASCII body, in order, read again from the start for each pass.
class TWords {
  public:
    explicit TWords(std::string_view text) : text_(text) {}
    void Restart() { at_ = 0; }
    // False both at the end of the text and on a word that is no number; in the second case the
    // place has moved past that word. ReadAscii calls AtEnd to tell a cut file from a damaged one.
    bool Next(double& value) {
        while (at_ < text_.size() && IsSpace(text_[at_])) {
            ++at_;
        }
        const std::size_t start = at_;
        while (at_ < text_.size() && !IsSpace(text_[at_])) {
            ++at_;
        }
        return start < at_ && ParseNumber(text_.substr(start, at_ - start), value);
    }
    bool AtEnd() {
        while (at_ < text_.size() && IsSpace(text_[at_])) {
            ++at_;
        }
        return at_ == text_.size();
    }

  private:
    static bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
    std::string_view text_;
    std::size_t at_ = 0;
};

// Reads one ASCII item; false where the words end or are no numbers.
bool ReadAsciiItem(TWords& words, const TPlyElement& element, TPoint& point) {
    // Items are read word by word and line ends are plain spaces, so a vertex may spread over
    // several lines.
    for (const TPlyProperty& property : element.properties) {
        double value = 0;
        if (!words.Next(value)) {
            return false;
        }
        if (property.list) {
            // A list's length must be a whole number from 0 to a million: 3 is taken, while -1 and
            // 2.5 make the item unreadable.
            if (value < 0 || value > 1e6 || value != double(std::uint64_t(value))) {
                return false;
            }
            // The length is copied to `n` first, because `value` then takes the list's items,
            // which must be numbers but are dropped.
            for (auto n = std::uint64_t(value); n > 0; --n) {
                if (!words.Next(value)) {
                    return false;
                }
            }
            continue;
        }
        Assign(point, property.role, value);
    }
    return true;
}

// The count of items of `element` that the ASCII body holds from the words' place on; the
// words stand after them.
std::uint64_t CountAsciiItems(TWords& words, const TPlyElement& element) {
    TPoint ignored;
    std::uint64_t read = 0;
    while (read < element.count && ReadAsciiItem(words, element, ignored)) {
        ++read;
    }
    return read;
}

// ReadPlyPoints has made sure that there is a vertex element, so the loop always finds one. It
// counts the vertices that can be read before any are collected.
std::optional<TPointCloud> ReadAscii(std::string_view body, const TPlyHeader& header,
                                     TPointReadError& error) {
    TWords words(body);
    std::uint64_t vertices = 0;
    const TPlyElement* vertex = nullptr;
    for (const TPlyElement& element : header.elements) {
        if (element.name == "vertex") {
            vertex = &element;
            vertices = CountAsciiItems(words, element);
            break;
        }
        // An element before the vertices must be whole. If it stops short, the words no longer
        // show where the vertices begin.
        if (CountAsciiItems(words, element) < element.count) {
            error.code =
                "damaged\t\tthe PLY element '" + element.name.substr(0, 40) + "' is damaged";
            return std::nullopt;
        }
    }
    const bool cut = vertices < vertex->count;
    // Too few vertices with no words left mean that the file ends early: with 100 promised and 60
    // there, the 60 are kept. Words left after the failed vertex mean damage, and the error names
    // that vertex, counted from 0.
    if (cut && !words.AtEnd()) {
        error.code = "damaged\t\tthe PLY vertex " + std::to_string(vertices) + " is damaged";
        return std::nullopt;
    }
    TPointCollector collector(LayoutOf(*vertex));
    TPointCloud cloud = collector.Collect(std::size_t(vertices), [&](std::size_t i, TPoint& point) {
        // Words can be read forwards only, so the calls must come in order. At i == 0 a new pass
        // begins: back to the start, then over the elements before the vertices, which leaves the
        // words at the first vertex again.
        if (i == 0) {
            words.Restart();
            for (const TPlyElement& element : header.elements) {
                if (&element == vertex) {
                    break;
                }
                CountAsciiItems(words, element);
            }
        }
        return ReadAsciiItem(words, *vertex, point);
    });
    cloud.endsEarly = cut;
    return cloud;
}

std::optional<TPointCloud> ReadBinary(std::span<const char> body, const TPlyHeader& header,
                                      TPointReadError& error, const TReleaseBytes& release) {
    std::size_t start = 0;
    const TPlyElement* vertex = nullptr;
    for (const TPlyElement& element : header.elements) {
        // A list makes records of differing lengths, so neither the start of the vertices nor the
        // i-th vertex could be computed. The loop stops at the vertex element, so lists after it,
        // as faces have, do no harm.
        if (element.HasList()) {
            error.code = "damaged\t\tthe PLY element '" + element.name.substr(0, 40) +
                         "' has a list where points are read";
            return std::nullopt;
        }
        if (element.name == "vertex") {
            vertex = &element;
            break;
        }
        const std::uint64_t size = element.count * element.RecordSize();
        // The count is compared by itself because the product can wrap: 2^61 records of 8 bytes
        // would give a size of 0 and pass the second test.
        if (element.count > body.size() || size > body.size() - start) {
            error.code = "truncated";
            return std::nullopt;
        }
        start += std::size_t(size);
    }
    const std::size_t stride = vertex->RecordSize();
    if (stride == 0) {
        error.code = "damaged\t\tthe PLY vertex has no properties";
        return std::nullopt;
    }
    // Whole records alone count: with 15 bytes a vertex, for float x, y, z and three uchar
    // colours, 100 bytes hold 6 vertices and the last 10 bytes are left out.
    const std::uint64_t held = (body.size() - start) / stride;
    const std::size_t count = std::size_t(std::min(vertex->count, held));
    const bool big = header.format == TPlyFormat::Big;
    const char* records = body.data() + start;
    TPointCollector collector(LayoutOf(*vertex));
    if (release) {
        // The collector speaks of points and `release` of bytes. `last` is not included: points 10
        // to 20 at 15 bytes each become 150 bytes from byte 150 of the records.
        collector.SetPassed([&](std::size_t first, std::size_t last) {
            release({records + first * stride, (last - first) * stride});
        });
    }
    TPointCloud cloud = collector.CollectEach(count, [&](std::size_t i, TPoint& point) {
        const char* record = records + i * stride;
        for (const TPlyProperty& property : vertex->properties) {
            if (property.role != TRole::None) {
                // `big` tells ValueAt the byte order of the file; the offset is the one
                // ParseProperty summed up.
                Assign(point, property.role, ValueAt(record + property.offset, property.type, big));
            }
        }
        return true;
    });
    cloud.endsEarly = count < vertex->count;
    return cloud;
}

}  // namespace

// `head` must hold the whole header with the newline after "end_header", otherwise the answer is
// false. The coordinates are not checked here; ReadPlyPoints does that and answers "no-points".
bool PlyHoldsOnlyPoints(std::string_view head) {
    const std::optional<TPlyHeader> header = ParseHeader(head);
    return header && !HoldsFaces(*header) && VertexElement(*header) != nullptr &&
           VertexElement(*header)->count > 0;
}

// On nullopt error.code says why. A body that ends early still gives its whole vertices, with
// endsEarly set. `release` is passed on for binary bodies alone: an ASCII body is read again from
// its start for each pass.
std::optional<TPointCloud> ReadPlyPoints(std::span<const char> bytes, TPointReadError& error,
                                         const TReleaseBytes& release) {
    const std::optional<TPlyHeader> header = ParseHeader({bytes.data(), bytes.size()});
    if (!header) {
        error.code = "damaged\t\tthe PLY header is damaged";
        return std::nullopt;
    }
    const TPlyElement* vertex = VertexElement(*header);
    if (vertex == nullptr || !Has(*vertex, TRole::X) || !Has(*vertex, TRole::Y) ||
        !Has(*vertex, TRole::Z)) {
        error.code = "no-points";
        return std::nullopt;
    }
    const std::span<const char> body = bytes.subspan(header->bodyStart);
    return header->format == TPlyFormat::Ascii
               ? ReadAscii({body.data(), body.size()}, *header, error)
               : ReadBinary(body, *header, error, release);
}
