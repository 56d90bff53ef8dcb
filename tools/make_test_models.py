#!/usr/bin/env python3
"""Writes the models the benchmarks load: a bumpy sphere of about N triangles as binary STL and
as binary PLY. Usage: tools/make_test_models.py <folder> [triangles]"""
import array
import math
import os
import struct
import sys


def sphere(triangles):
    # A latitude-longitude grid: 2 * rings * segments triangles.
    segments = int(math.sqrt(triangles))
    rings = max(2, triangles // (2 * segments))
    points = array.array("f")
    for i in range(rings + 1):
        theta = math.pi * i / rings
        for j in range(segments):
            phi = 2 * math.pi * j / segments
            r = 1 + 0.05 * math.sin(7 * theta) * math.sin(9 * phi)
            points.extend((r * math.sin(theta) * math.cos(phi), r * math.cos(theta),
                           r * math.sin(theta) * math.sin(phi)))
    faces = array.array("i")
    for i in range(rings):
        for j in range(segments):
            a = i * segments + j
            b = i * segments + (j + 1) % segments
            c = a + segments
            d = b + segments
            faces.extend((a, c, b, b, c, d))
    return points, faces


def write_stl(path, points, faces):
    with open(path, "wb") as out:
        out.write(b"bumpy sphere".ljust(80, b" "))
        out.write(struct.pack("<I", len(faces) // 3))
        record = struct.Struct("<12fH")
        for t in range(0, len(faces), 3):
            a, b, c = (faces[t + k] * 3 for k in range(3))
            out.write(record.pack(0, 0, 0, *points[a:a + 3], *points[b:b + 3], *points[c:c + 3], 0))


def write_ply(path, points, faces):
    with open(path, "wb") as out:
        out.write(("ply\nformat binary_little_endian 1.0\nelement vertex %d\nproperty float x\n"
                   "property float y\nproperty float z\nelement face %d\n"
                   "property list uchar int vertex_indices\nend_header\n"
                   % (len(points) // 3, len(faces) // 3)).encode())
        out.write(points.tobytes())
        face = struct.Struct("<B3i")
        for t in range(0, len(faces), 3):
            out.write(face.pack(3, faces[t], faces[t + 1], faces[t + 2]))


def main():
    folder = sys.argv[1]
    triangles = int(sys.argv[2]) if len(sys.argv) > 2 else 1000000
    points, faces = sphere(triangles)
    write_stl(os.path.join(folder, "bumpy-sphere.stl"), points, faces)
    write_ply(os.path.join(folder, "bumpy-sphere.ply"), points, faces)


main()
