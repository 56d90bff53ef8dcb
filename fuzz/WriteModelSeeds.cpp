// Writes the first inputs of the model fuzz targets: the test fixtures of every file type, and
// the importing child's answer for one of them. Usage: write_model_seeds <folder>
#include <QColor>
#include <QDir>
#include <QFile>

#include <lzf.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#include "model/Model.h"
#include "model/ModelImport.h"
#include "tests/ModelFiles.h"

namespace {

// A LAS 1.2 file of point format 2 (colours) holding two points.
QByteArray LasSeed() {
    // A LAS 1.2 header takes 227 bytes; zero-filling it first leaves each field not written below
    // at 0.
    QByteArray bytes(227, '\0');
    std::memcpy(bytes.data(), "LASF", 4);
    bytes[24] = 1;
    bytes[25] = 2;
    // Copies as many bytes as the value's type has, so the casts at the calls must match the
    // widths of the header fields.
    const auto at = [&bytes](int place, auto value) {
        std::memcpy(bytes.data() + place, &value, sizeof value);
    };
    at(94, std::uint16_t(227));
    // The points start at byte 227, directly behind the header, because no variable-length records
    // come between.
    at(96, std::uint32_t(227));
    // Format 2 is the 20-byte base record plus three 16-bit colours, hence the record length of
    // 26; the count of 2 must match the loop that appends the records.
    at(104, std::uint8_t(2));
    at(105, std::uint16_t(26));
    at(107, std::uint32_t(2));
    // A coordinate is the stored integer times 0.001 plus 1000, so the second point's 1000, -500,
    // 250 reads as 1001, 999.5, 1000.25.
    for (int axis = 0; axis < 3; ++axis) {
        at(131 + axis * 8, 0.001);
        at(155 + axis * 8, 1000.0);
    }
    for (std::int32_t p = 0; p < 2; ++p) {
        QByteArray record(26, '\0');
        const std::int32_t xyz[3] = {p * 1000, -p * 500, 250};
        std::memcpy(record.data(), xyz, sizeof xyz);
        record[15] = 2;
        // This is the low byte of the 16-bit red: red becomes 255, green and blue stay 0.
        record[20] = char(0xff);
        bytes += record;
    }
    return bytes;
}

// A PCD file of two points (x y z rgb) packed with LZF, field after field.
QByteArray CompressedPcdSeed() {
    // Grouped by field, not by point: x 0 1, y 0 2, z 0 3, rgb 0 0, which gives the points (0, 0,
    // 0) and (1, 2, 3).
    const float fields[] = {0, 1, 0, 2, 0, 3, 0, 0};
    char packed[128];
    const unsigned size = lzf_compress(fields, sizeof fields, packed, sizeof packed);
    QByteArray bytes =
        "VERSION 0.7\nFIELDS x y z rgb\nSIZE 4 4 4 4\nTYPE F F F F\n"
        "COUNT 1 1 1 1\nWIDTH 2\nHEIGHT 1\nPOINTS 2\nDATA binary_compressed\n";
    // The packed block is preceded by its compressed and its unpacked size, here 8 floats of 4
    // bytes, 32 in all.
    const std::uint32_t sizes[] = {size, sizeof fields};
    bytes.append(reinterpret_cast<const char*>(sizes), sizeof sizes);
    bytes.append(packed, qsizetype(size));
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: write_model_seeds <folder>\n", stderr);
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    // The folder names the file type a seed belongs to. Literals become byte arrays up to their
    // terminating zero, so only text seeds can be written that way. In the ASCII PCD seed,
    // 16711680 is 0xFF0000, red, and 65280 is 0x00FF00, green.
    const std::pair<const char*, QByteArray> seeds[] = {
        {"obj/box.obj", ModelFiles::ObjBox(1)},
        {"stl/ascii.stl", ModelFiles::StlAsciiBox(1)},
        {"stl/binary.stl", ModelFiles::StlBinaryBox(1)},
        {"ply/ascii.ply", ModelFiles::PlyAsciiBox(1)},
        {"ply/binary.ply", ModelFiles::PlyBinaryBox(1)},
        {"ply/strips.ply", ModelFiles::PlyStripsBox(1, false)},
        {"ply/binary-strips.ply", ModelFiles::PlyStripsBox(1, true)},
        {"off/box.off", ModelFiles::OffBox(1)},
        {"gltf/box.gltf", ModelFiles::GltfBox(1, QColor(0, 200, 0))},
        {"glb/square.glb", ModelFiles::GlbTexturedSquare(1, QColor(0, 200, 255))},
        {"ply/points.ply",
         "ply\nformat ascii 1.0\nelement vertex 2\nproperty float x\n"
         "property float y\nproperty float z\nproperty uchar red\n"
         "property uchar green\nproperty uchar blue\nend_header\n"
         "0 0 0 255 0 0\n1 2 3 0 255 0\n"},
        {"xyz/points.xyz", "2\nx y z r g b\n0 0 0 1 0 0\n1,5 2 3 0 1 0\n"},
        {"xyz/points.csv.xyz", "1.5;2.5;3.5;10;20;30\n4,5;5;6;7;8;9\n"},
        {"pcd/ascii.pcd",
         "VERSION 0.7\nFIELDS x y z rgb\nSIZE 4 4 4 4\nTYPE F F F U\n"
         "COUNT 1 1 1 1\nWIDTH 2\nHEIGHT 1\nPOINTS 2\nDATA ascii\n"
         "0 0 0 16711680\n1 2 3 65280\n"},
        {"pcd/compressed.pcd", CompressedPcdSeed()},
        {"las/points.las", LasSeed()},
    };
    for (const auto& [name, bytes] : seeds) {
        const QString path = root.filePath(name);
        // QFile creates no folders, so the type's folder must exist before the open.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            return 1;
        }
    }
    // The answer seed: what the child sends for the textured square.
    const QString square = root.filePath("glb/square.glb");
    std::string error;
    // Needs the loop above to have finished: it reads back the GLB seed, which was flushed and
    // closed when that iteration's QFile was destroyed.
    const std::optional<TModel> model = ImportModelFile(square.toStdString(), true, error);
    if (!model) {
        return 1;
    }
    const std::vector<std::uint8_t> answer = SerializeModel(*model);
    QDir().mkpath(root.filePath("answer"));
    // A failed open or a short write ends in exit code 1, as in the loop; 2 is kept for wrong
    // usage.
    QFile file(root.filePath("answer/square.bin"));
    return file.open(QIODevice::WriteOnly) &&
                   file.write(reinterpret_cast<const char*>(answer.data()),
                              qint64(answer.size())) == qint64(answer.size())
               ? 0
               : 1;
}
