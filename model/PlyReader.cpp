/*
 * Turns a PLY file into a model with one mesh, and tells from a file's header whether this reader
 * should take it. ParseHeader lists elements and properties in file order, and that list drives
 * the rest: ReadPly walks the elements, and TPlyBuilder reads each item property by property
 * through TBody, keeping vertices, faces and strips and reading other elements just to get past
 * them. TBody holds the one position in the body, so values must be read in exactly the header's
 * order. A body that ends too soon still gives what came before; an impossible count or index
 * fails the file.
 */
#include "model/PlyReader.h"

#include "model/ModelNormals.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

namespace {

enum class TFormat { Ascii, Little, Big };

// What a vertex property gives: x, y, z, nx, ny, nz (0 to 5), or nothing we use (-1).
int RoleOf(const std::string& name) {
    static const char* const kNames[] = {"x", "y", "z", "nx", "ny", "nz"};
    for (int k = 0; k < 6; ++k) {
        if (name == kNames[k]) {
            return k;
        }
    }
    return -1;
}

// One property as the header declares it. Those without a role are kept too, because their sizes
// are needed to step over their bytes.
struct TProperty {
    std::string name;
    int role = -1;
    int size = 0;  // of the value, or of each list item
    bool isFloat = false;
    bool isSigned = false;
    bool list = false;
    int countSize = 0;  // of the list's count
    bool countSigned = false;
};

struct TElement {
    std::string name;
    std::uint64_t count = 0;
    // In the order of the header, which is the order of the values within each item.
    std::vector<TProperty> properties;
};

struct TType {
    int size;
    bool isFloat;
    bool isSigned;
};

std::optional<TType> TypeOf(const std::string& name) {
    static const std::pair<const char*, TType> kTypes[] = {
        {"char", {1, false, true}},    {"int8", {1, false, true}},    {"uchar", {1, false, false}},
        {"uint8", {1, false, false}},  {"short", {2, false, true}},   {"int16", {2, false, true}},
        {"ushort", {2, false, false}}, {"uint16", {2, false, false}}, {"int", {4, false, true}},
        {"int32", {4, false, true}},   {"uint", {4, false, false}},   {"uint32", {4, false, false}},
        {"float", {4, true, true}},    {"float32", {4, true, true}},  {"double", {8, true, true}},
        {"float64", {8, true, true}},
    };
    for (const auto& [known, type] : kTypes) {
        if (name == known) {
            return type;
        }
    }
    return std::nullopt;
}

// Reads the values of the body one by one, in ASCII or binary, never past its end.
class TBody {
  public:
    TBody(std::string bytes, TFormat format) : bytes_(std::move(bytes)), format_(format) {}

    // Values that are not finite are read as they are: a corner there is dropped, an index or a
    // count there is damage.
    bool Read(int size, bool isFloat, bool isSigned, double& value) {
        if (format_ == TFormat::Ascii) {
            return ReadText(value);
        }
        // A size from TypeOf is 1, 2, 4 or 8, so it fits the eight raw bytes below.
        if (size <= 0) {
            return false;
        }
        // The position never passes the size, so the subtraction cannot wrap. A value cut in half
        // by the end counts as running out, and the position stays before it.
        if (std::size_t(size) > bytes_.size() - at_) {
            ranOut_ = true;
            return false;
        }
        unsigned char raw[8] = {};
        std::memcpy(raw, bytes_.data() + at_, std::size_t(size));
        at_ += std::size_t(size);
        // True when the file's byte order differs from the host's: a big-endian file on a
        // little-endian host, or the reverse. The bytes are turned round so that Decode sees the
        // host's order.
        if ((format_ == TFormat::Big) == (std::endian::native == std::endian::little)) {
            std::reverse(raw, raw + size);
        }
        value = Decode(raw, size, isFloat, isSigned);
        return true;
    }

    // The file ended where a value was still to come.
    bool RanOut() const { return ranOut_; }
    std::size_t At() const { return at_; }

  private:
    static double Decode(const unsigned char* raw, int size, bool isFloat, bool isSigned) {
        if (isFloat) {
            if (size == 4) {
                float f = 0;
                std::memcpy(&f, raw, 4);
                return f;
            }
            double d = 0;
            std::memcpy(&d, raw, 8);
            return d;
        }
        std::uint64_t bits = 0;
        std::memcpy(&bits, raw, std::size_t(size));  // little-endian host
        // Carries the sign into the upper bits: the two bytes of 0xFFFE have bit 15 set, so the
        // bits from 16 up are filled and the result is -2. Eight bytes are left out, as they have
        // no upper bits and a shift by 64 is undefined.
        if (isSigned && size < 8 && (bits >> (size * 8 - 1)) != 0) {
            bits |= ~std::uint64_t(0) << (size * 8);
        }
        return isSigned ? double(std::int64_t(bits)) : double(bits);
    }

    // Takes the next word between white space, whatever type the property has; line ends mean
    // nothing here, so an item may span lines.
    bool ReadText(double& value) {
        while (at_ < bytes_.size() && std::isspace(static_cast<unsigned char>(bytes_[at_]))) {
            ++at_;
        }
        const std::size_t start = at_;
        while (at_ < bytes_.size() && !std::isspace(static_cast<unsigned char>(bytes_[at_]))) {
            ++at_;
        }
        // Nothing but white space was left: this is the end of the body, not a bad value, and
        // ReadPly tells the two apart by it.
        if (start == at_) {
            ranOut_ = true;
            return false;
        }
        const std::string word = bytes_.substr(start, at_ - start);
        char* end = nullptr;
        value = std::strtod(word.c_str(), &end);
        // The whole word must be a number: "12x" stops at the x and is refused.
        return end == word.c_str() + word.size();
    }

    std::string bytes_;
    TFormat format_;
    std::size_t at_ = 0;
    bool ranOut_ = false;
};

struct THeader {
    TFormat format = TFormat::Ascii;
    std::vector<TElement> elements;
    // Offset in the file of the first byte after the header's last line.
    std::size_t bodyStart = 0;
};

bool ParseProperty(std::istringstream& line, TElement& element) {
    std::string kind;
    line >> kind;
    TProperty property;
    if (kind == "list") {
        std::string countType;
        std::string itemType;
        line >> countType >> itemType >> property.name;
        const auto count = TypeOf(countType);
        const auto item = TypeOf(itemType);
        // A list's count must be a whole number, so a float type for it is refused. An unknown
        // type is refused too, since without its size the following values could not be found.
        if (!count || !item || count->isFloat) {
            return false;
        }
        property.list = true;
        property.countSize = count->size;
        property.countSigned = count->isSigned;
        property.size = item->size;
        property.isFloat = item->isFloat;
        property.isSigned = item->isSigned;
    } else {
        const auto type = TypeOf(kind);
        if (!type) {
            return false;
        }
        line >> property.name;
        // Set for single values alone: a list named "x" keeps the role -1 and never becomes a
        // coordinate.
        property.role = RoleOf(property.name);
        property.size = type->size;
        property.isFloat = type->isFloat;
        property.isSigned = type->isSigned;
    }
    element.properties.push_back(property);
    return true;
}

// Gives nothing when the magic word, a known format, a readable element count or the end of the
// header is lacking. Rows with other first words, such as comments, are passed over. A carriage
// return at the end of a row counts as white space and does no harm.
std::optional<THeader> ParseHeader(const std::string& bytes) {
    const std::size_t end = bytes.find("end_header");
    if (bytes.rfind("ply", 0) != 0 || end == std::string::npos) {
        return std::nullopt;
    }
    THeader header;
    std::istringstream text(bytes.substr(0, end));
    for (std::string row; std::getline(text, row);) {
        std::istringstream line(row);
        std::string word;
        line >> word;
        if (word == "format") {
            std::string format;
            line >> format;
            // The value -1 stands for a format that is none of the three, and is refused just
            // below.
            header.format = format == "ascii"                  ? TFormat::Ascii
                            : format == "binary_little_endian" ? TFormat::Little
                            : format == "binary_big_endian"    ? TFormat::Big
                                                               : TFormat(-1);
            if (int(header.format) < 0) {
                return std::nullopt;
            }
        } else if (word == "element") {
            TElement element;
            line >> element.name >> element.count;
            if (!line) {
                return std::nullopt;
            }
            header.elements.push_back(element);
        } else if (word == "property") {
            // A property belongs to the element declared last, so one that comes before any
            // element is damage.
            if (header.elements.empty() || !ParseProperty(line, header.elements.back())) {
                return std::nullopt;
            }
        }
    }
    // The body begins after the line feed that ends this line, so a carriage return before it is
    // skipped as well. It matters in binary, where one byte too many shifts every value.
    header.bodyStart = bytes.find('\n', end);
    if (header.bodyStart == std::string::npos) {
        return std::nullopt;
    }
    ++header.bodyStart;
    return header;
}

// Gathers the mesh from the elements, which must come in file order because faces are checked
// against the vertices read so far. Finish moves the mesh out, so it is the last call.
class TPlyBuilder {
  public:
    explicit TPlyBuilder(std::size_t bodyBytes) : bodyBytes_(bodyBytes) {}

    bool ReadElement(TBody& body, const TElement& element) {
        // Every item takes at least one byte (one character in ASCII): a count beyond the
        // file is damage, found before anything is allocated.
        if (element.count > bodyBytes_) {
            return false;
        }
        for (std::uint64_t i = 0; i < element.count; ++i) {
            if (!ReadItem(body, element)) {
                return false;
            }
        }
        return true;
    }

    // The mesh with the file's normals, if it has them for every vertex.
    TModelMesh Finish() {
        // Both arrays hold three floats a vertex, so equal sizes mean that each vertex has a
        // normal. One normal that is not finite leaves out all of them, and AddMissingNormals is
        // called on the mesh later.
        if (fileNormals_.size() == mesh_.positions.size() &&
            std::all_of(fileNormals_.begin(), fileNormals_.end(),
                        [](float n) { return std::isfinite(n); })) {
            mesh_.normals = std::move(fileNormals_);
        }
        return std::move(mesh_);
    }

  private:
    // Reads all properties of an item before adding anything, so a vertex cut off by the end of
    // the file leaves no half of itself in the mesh.
    bool ReadItem(TBody& body, const TElement& element) {
        std::array<double, 6> vertex{0, 0, 0, 0, 0, 0};
        bool hasNormal = false;
        std::vector<double>& list = list_;  // kept from item to item: no allocation for each
        for (const TProperty& property : element.properties) {
            if (property.list) {
                if (!ReadList(body, property, list)) {
                    return false;
                }
                continue;
            }
            double value = 0;
            if (!body.Read(property.size, property.isFloat, property.isSigned, value)) {
                return false;
            }
            if (property.role >= 0) {
                vertex[std::size_t(property.role)] = value;
                // One component is enough, and those the file lacks stay 0.
                hasNormal = hasNormal || property.role >= 3;
            }
        }
        if (element.name == "vertex") {
            mesh_.positions.insert(mesh_.positions.end(),
                                   {float(vertex[0]), float(vertex[1]), float(vertex[2])});
            if (hasNormal) {
                fileNormals_.insert(fileNormals_.end(),
                                    {float(vertex[3]), float(vertex[4]), float(vertex[5])});
            }
        } else if (element.name == "face") {
            return AddFan(list);
        } else if (element.name == "tristrips") {
            return AddStrips(list);
        }
        return true;
    }

    bool ReadList(TBody& body, const TProperty& property, std::vector<double>& list) {
        double count = 0;
        // The count is checked before the list is resized: each list item takes at least a byte,
        // so a count of 4000000000 in a body of 1000 bytes is refused without asking for the
        // memory.
        if (!body.Read(property.countSize, false, property.countSigned, count) || count < 0 ||
            count > double(bodyBytes_)) {
            return false;
        }
        list.resize(std::size_t(count));
        for (double& value : list) {
            if (!body.Read(property.size, property.isFloat, property.isSigned, value)) {
                return false;
            }
        }
        return true;
    }

    // Indices refer to vertices read before (PLY puts the vertices first).
    bool Index(double value, std::uint32_t& index) const {
        // With 8 vertices 0 to 7 pass, while 8, -1 and 2.5 fail. A NaN passes the first two tests
        // but differs from its own floor, so the third refuses it.
        if (value < 0 || value >= double(mesh_.VertexCount()) || value != std::floor(value)) {
            return false;
        }
        index = std::uint32_t(value);
        return true;
    }

    // Splits a polygon into triangles that share its first corner: 4 5 6 7 gives 4 5 6 and 4 6 7.
    // Fewer than three corners add nothing and are no error.
    bool AddFan(const std::vector<double>& polygon) {
        std::uint32_t first = 0;
        for (std::size_t i = 2; i < polygon.size(); ++i) {
            std::uint32_t b = 0;
            std::uint32_t c = 0;
            if (!Index(polygon[0], first) || !Index(polygon[i - 1], b) || !Index(polygon[i], c)) {
                return false;
            }
            mesh_.indices.insert(mesh_.indices.end(), {first, b, c});
        }
        return true;
    }

    // A strip's triangles alternate their winding; -1 starts a new strip.
    bool AddStrips(const std::vector<double>& strips) {
        std::vector<std::uint32_t> strip;
        // The loop goes one step past the end so that the last strip is closed even without a -1
        // after it.
        for (std::size_t i = 0; i <= strips.size(); ++i) {
            if (i == strips.size() || strips[i] == -1) {
                for (std::size_t k = 2; k < strip.size(); ++k) {
                    // The strip 0 1 2 3 gives 0 1 2 and then, with the last two swapped, 1 3 2, so
                    // both face the same way. The parity counts from the start of each strip, and
                    // triangles left out below still count.
                    const bool even = k % 2 == 0;
                    const std::uint32_t a = strip[k - 2];
                    const std::uint32_t b = even ? strip[k - 1] : strip[k];
                    const std::uint32_t c = even ? strip[k] : strip[k - 1];
                    if (a != b && b != c && a != c) {  // degenerate joins of strips
                        mesh_.indices.insert(mesh_.indices.end(), {a, b, c});
                    }
                }
                strip.clear();
                continue;
            }
            std::uint32_t index = 0;
            if (!Index(strips[i], index)) {
                return false;
            }
            strip.push_back(index);
        }
        return true;
    }

    std::size_t bodyBytes_;
    std::vector<double> list_;
    TModelMesh mesh_;
    std::vector<float> fileNormals_;
};

}  // namespace

// The head must reach the end of the header: if "end_header" and its line feed are not in it, the
// answer is false.
bool PlyIsOursToRead(std::string_view head) {
    const std::optional<THeader> header = ParseHeader(std::string(head));
    if (!header) {
        return false;
    }
    bool strips = false;
    bool textured = head.find("TextureFile") != std::string_view::npos;
    for (const TElement& element : header->elements) {
        strips = strips || element.name == "tristrips";
        for (const TProperty& property : element.properties) {
            // Colours per vertex too.
            static const char* const kTextureNames[] = {
                "u",         "v",         "s",   "t", "texture_u",  "texture_v",
                "texture_s", "texture_t", "red", "r", "diffuse_red"};
            textured = textured || std::find(std::begin(kTextureNames), std::end(kTextureNames),
                                             property.name) != std::end(kTextureNames);
        }
    }
    // The library reads texture coordinates and their picture, colours, and ASCII files faster.
    return strips || (header->format != TFormat::Ascii && !textured);
}

std::optional<TModel> ReadPly(const std::string& path, std::string& error) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    // The file is opened at its end, so the position is its size. A failed open gives -1, which
    // becomes an empty string here and an error below.
    std::string bytes(std::size_t(std::max<std::streamoff>(file.tellg(), 0)), '\0');
    file.seekg(0);
    file.read(bytes.data(), std::streamsize(bytes.size()));
    const std::optional<THeader> header = ParseHeader(bytes);
    // Checked before the header, so that a failed read is not reported as a damaged header.
    if (!file.good()) {
        error = "damaged\t\tcannot read the file";
        return std::nullopt;
    }
    if (!header) {
        error = "damaged\t\tthe PLY header is damaged";
        return std::nullopt;
    }
    // Taken before the erase, while the header still counts in the size. It bounds all the counts
    // in the body.
    const std::size_t bodyBytes = bytes.size() - header->bodyStart;
    bytes.erase(0, header->bodyStart);
    TModel model;
    {
        TBody body(std::move(bytes), header->format);
        TPlyBuilder builder(bodyBytes);
        for (const TElement& element : header->elements) {
            // An element count larger than the body fails before a value is read, so it is damage
            // and not an early end: 1000 vertices in 900 bytes give no model.
            if (builder.ReadElement(body, element)) {
                continue;
            }
            // What was read before the end shows; damage inside the file fails it.
            if (!body.RanOut()) {
                error = "damaged\tbyte:" + std::to_string(header->bodyStart + body.At()) +
                        "\tthe PLY element '" + element.name.substr(0, 40) + "' is damaged";
                return std::nullopt;
            }
            // The elements after this one have no bytes left, so the loop stops and the mesh is
            // finished as it is.
            model.endsEarly = true;
            break;
        }
        model.meshes.push_back(builder.Finish());
    }
    model.droppedTriangles = DropUnplaceableTriangles(model.meshes.front());
    // The file's bytes are gone before normals are made: they are the largest part of the peak.
    AddMissingNormals(model.meshes.front());
    return model;
}
