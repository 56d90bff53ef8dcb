#!/usr/bin/env python3
"""Writes the sample model: a (2,3) torus knot as a tube, as OBJ with normals and its MTL.
Usage: tools/make_sample_model.py <folder>"""
import math
import os
import sys

P, Q = 2, 3
SEGMENTS, SIDES = 240, 12
KNOT_RADIUS, TUBE_RADIUS = 2.0, 0.45


def knot(t):
    r = KNOT_RADIUS + math.cos(Q * t)
    return (r * math.cos(P * t), r * math.sin(P * t), -math.sin(Q * t))


def sub(a, b):
    return tuple(x - y for x, y in zip(a, b))


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def unit(a):
    length = math.sqrt(sum(x * x for x in a))
    return tuple(x / length for x in a)


def main():
    folder = sys.argv[1]
    vertices, normals = [], []
    for i in range(SEGMENTS):
        t = 2 * math.pi * i / SEGMENTS
        centre = knot(t)
        tangent = unit(sub(knot(t + 1e-4), knot(t - 1e-4)))
        side = unit(cross(tangent, (0.0, 0.0, 1.0)))
        up = cross(side, tangent)
        for j in range(SIDES):
            a = 2 * math.pi * j / SIDES
            n = tuple(math.cos(a) * s + math.sin(a) * u for s, u in zip(side, up))
            normals.append(n)
            vertices.append(tuple(c + TUBE_RADIUS * x for c, x in zip(centre, n)))
    with open(os.path.join(folder, "twincam-sample.mtl"), "w") as mtl:
        mtl.write("newmtl knot\nKd 0.85 0.55 0.15\n")
    with open(os.path.join(folder, "twincam-sample.obj"), "w") as obj:
        obj.write("# A (2,3) torus knot, made by tools/make_sample_model.py\n")
        obj.write("mtllib twincam-sample.mtl\nusemtl knot\n")
        for v in vertices:
            obj.write("v %.4f %.4f %.4f\n" % v)
        for n in normals:
            obj.write("vn %.4f %.4f %.4f\n" % n)
        for i in range(SEGMENTS):
            for j in range(SIDES):
                a = i * SIDES + j
                b = i * SIDES + (j + 1) % SIDES
                c = ((i + 1) % SEGMENTS) * SIDES + (j + 1) % SIDES
                d = ((i + 1) % SEGMENTS) * SIDES + j
                for tri in ((a, b, c), (a, c, d)):
                    obj.write("f " + " ".join("%d//%d" % (k + 1, k + 1) for k in tri) + "\n")


main()
