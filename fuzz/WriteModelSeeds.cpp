// Writes the first inputs of the model fuzz targets: the test fixtures of every file type, and
// the importing child's answer for one of them. Usage: write_model_seeds <folder>
#include <QColor>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <utility>

#include "model/Model.h"
#include "model/ModelImport.h"
#include "tests/ModelFiles.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: write_model_seeds <folder>\n", stderr);
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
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
    };
    for (const auto& [name, bytes] : seeds) {
        const QString path = root.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            return 1;
        }
    }
    // The answer seed: what the child sends for the textured square.
    const QString square = root.filePath("glb/square.glb");
    std::string error;
    const std::optional<TModel> model = ImportModelFile(square.toStdString(), true, error);
    if (!model) {
        return 1;
    }
    const std::vector<std::uint8_t> answer = SerializeModel(*model);
    QDir().mkpath(root.filePath("answer"));
    QFile file(root.filePath("answer/square.bin"));
    return file.open(QIODevice::WriteOnly) &&
                   file.write(reinterpret_cast<const char*>(answer.data()),
                              qint64(answer.size())) == qint64(answer.size())
               ? 0
               : 1;
}
