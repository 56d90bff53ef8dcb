#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>

#include <cstdint>
#include <vector>

// Model files written by the tests themselves: a box from -h to +h on every axis (twelve
// triangles, wound outward) in each format the program reads, and a textured square.
namespace ModelFiles {

QByteArray ObjBox(double h, const QString& mtlName = {});
QByteArray Mtl(const QColor& diffuse);
QByteArray StlAsciiBox(double h);
// `header` starts the 80 bytes of the header; without facet normals they are left zero.
QByteArray StlBinaryBox(double h, bool facetNormals = true, const QByteArray& header = {});
QByteArray PlyAsciiBox(double h);
QByteArray PlyBinaryBox(double h);
QByteArray OffBox(double h);
// The box's faces as triangle strips, one per face, restarted by -1.
QByteArray PlyStripsBox(double h, bool binary);
// glTF with its buffer inline as a data URI, coloured by the base colour factor.
QByteArray GltfBox(double h, const QColor& baseColour);
// A binary glTF square facing +z, 2h wide, textured with an embedded PNG of one colour.
QByteArray GlbTexturedSquare(double h, const QColor& texel);

// One mesh's arrays, as the writers below take them: normals and texture coordinates may be
// empty.
struct TMeshArrays {
    std::vector<float> positions;
    std::vector<float> normals;
    std::vector<float> texCoords;
    std::vector<std::uint32_t> indices;
};

// A sphere of radius about 1 with bumps, of about `triangles` triangles on a latitude-longitude
// grid: closed, or with texture coordinates (and a seam of doubled vertices) and normals.
TMeshArrays BumpySphere(int triangles, bool textured);
QByteArray StlBinary(const TMeshArrays& mesh);
// Positions and triangles only.
QByteArray Obj(const TMeshArrays& mesh);
QByteArray PlyBinary(const TMeshArrays& mesh);
// The mesh in a binary glTF, its base colour texture `picture` embedded as PNG.
QByteArray Glb(const TMeshArrays& mesh, const QImage& picture);
// The mesh in a text glTF with its buffer inline; its base colour texture is the file `image`
// beside it.
QByteArray GltfWithImageBeside(const TMeshArrays& mesh, const QString& image);
// A square facing +z, 2h wide, with texture coordinates.
TMeshArrays TexturedSquare(double h);

}  // namespace ModelFiles
