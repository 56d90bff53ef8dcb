#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>

#include <array>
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
    std::vector<std::uint8_t> colours;  // r, g, b per vertex, or empty
};

// A sphere of radius about 1 with bumps, of about `triangles` triangles on a latitude-longitude
// grid: closed, or with texture coordinates (and a seam of doubled vertices) and normals.
TMeshArrays BumpySphere(int triangles, bool textured);
QByteArray StlBinary(const TMeshArrays& mesh);
// With the mesh's colours, where it has them.
QByteArray PlyBinary(const TMeshArrays& mesh);
// A text OBJ of the mesh's positions and triangles, using the material file `mtlName` if given.
QByteArray Obj(const TMeshArrays& mesh, const QString& mtlName = {});
// A text glTF of the mesh with its buffer inline, its colour the base colour factor (of a
// dielectric of medium roughness, as modelling programs write by default).
QByteArray GltfColoured(const TMeshArrays& mesh, const QColor& baseColour);
// The mesh's positions times `factor`, moved by `offset`.
TMeshArrays Scaled(TMeshArrays mesh, double factor, const std::array<double, 3>& offset = {});
// The mesh in a binary glTF, its base colour texture `picture` embedded as PNG.
QByteArray Glb(const TMeshArrays& mesh, const QImage& picture);
// The mesh in a text glTF with its buffer inline; its base colour texture is the file `image`
// beside it.
QByteArray GltfWithImageBeside(const TMeshArrays& mesh, const QString& image);
// A square facing +z, 2h wide, with texture coordinates.
TMeshArrays TexturedSquare(double h);

}  // namespace ModelFiles
