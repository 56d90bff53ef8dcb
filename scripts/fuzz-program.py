#!/usr/bin/env python3
"""Runs seeded mutants of model files through the whole program (--output) and reports what a
user must never see: exits other than 0 or 1, hangs, files left in $TMPDIR, importers left running.

Usage: scripts/fuzz-program.py <twincam> <findings folder> [seconds] [jobs] [seed]
Each run gets a $TMPDIR of its own; the mutants that misbehave are kept in the findings folder.
"""
import concurrent.futures
import json
import os
import random
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

# Beyond the import's own longest time limit: a run that takes this long hangs.
HANG_SECONDS = 150
# A small file's import ends within seconds, even when the library hangs on it.
SLOW_SECONDS = 20


def box():
    h = 1.0
    corners = [(x, y, z) for x in (-h, h) for y in (-h, h) for z in (-h, h)]
    faces = [(0, 1, 3), (0, 3, 2), (4, 6, 7), (4, 7, 5), (0, 4, 5), (0, 5, 1),
             (2, 3, 7), (2, 7, 6), (0, 2, 6), (0, 6, 4), (1, 5, 7), (1, 7, 3)]
    return corners, faces


def seeds():
    corners, faces = box()
    obj = "mtllib box.mtl\nusemtl red\n" + "".join("v %g %g %g\n" % c for c in corners)
    obj += "vt 0 0\nvt 1 0\nvt 1 1\n" + "".join(
        "f %d/1 %d/2 %d/3\n" % (a + 1, b + 1, c + 1) for a, b, c in faces)
    stl = "solid box\n"
    for face in faces:
        stl += " facet normal 0 0 0\n  outer loop\n"
        stl += "".join("   vertex %g %g %g\n" % corners[i] for i in face)
        stl += "  endloop\n endfacet\n"
    stl += "endsolid box\n"
    binary_stl = b"box".ljust(80, b" ") + struct.pack("<I", len(faces))
    for face in faces:
        binary_stl += struct.pack("<3f", 0, 0, 0)
        for i in face:
            binary_stl += struct.pack("<3f", *corners[i])
        binary_stl += b"\0\0"
    header = ("ply\nformat %s 1.0\nelement vertex 8\nproperty float x\nproperty float y\n"
              "property float z\nelement face 12\nproperty list uchar int vertex_indices\n"
              "end_header\n")
    ply = header % "ascii" + "".join("%g %g %g\n" % c for c in corners)
    ply += "".join("3 %d %d %d\n" % f for f in faces)
    binary_ply = (header % "binary_little_endian").encode()
    binary_ply += b"".join(struct.pack("<3f", *c) for c in corners)
    binary_ply += b"".join(struct.pack("<B3i", 3, *f) for f in faces)
    off = "OFF\n8 12 0\n" + "".join("%g %g %g\n" % c for c in corners)
    off += "".join("3 %d %d %d\n" % f for f in faces)
    positions = b"".join(struct.pack("<3f", *c) for c in corners)
    indices = b"".join(struct.pack("<3H", *f) for f in faces)
    buffer = positions + indices

    def gltf(uri):
        return {
            "asset": {"version": "2.0"},
            "scene": 0, "scenes": [{"nodes": [0]}], "nodes": [{"mesh": 0}],
            "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "indices": 1}]}],
            "buffers": [dict({"byteLength": len(buffer)}, **({"uri": uri} if uri else {}))],
            "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": len(positions)},
                            {"buffer": 0, "byteOffset": len(positions),
                             "byteLength": len(indices)}],
            "accessors": [{"bufferView": 0, "componentType": 5126, "count": 8, "type": "VEC3",
                           "min": [-1, -1, -1], "max": [1, 1, 1]},
                          {"bufferView": 1, "componentType": 5123, "count": 36,
                           "type": "SCALAR"}],
        }
    text_gltf = json.dumps(gltf("box.bin")).encode()
    chunk = json.dumps(gltf(None)).encode()
    chunk += b" " * (-len(chunk) % 4)
    data = buffer + b"\0" * (-len(buffer) % 4)
    glb = struct.pack("<4sII", b"glTF", 2, 12 + 8 + len(chunk) + 8 + len(data))
    glb += struct.pack("<I4s", len(chunk), b"JSON") + chunk
    glb += struct.pack("<I4s", len(data), b"BIN\0") + data
    dae = ('<?xml version="1.0"?>\n<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" '
           'version="1.4.1"><library_geometries><geometry id="g"><mesh>'
           '<source id="p"><float_array id="pa" count="24">%s</float_array>'
           '<technique_common><accessor source="#pa" count="8" stride="3">'
           '<param name="X" type="float"/><param name="Y" type="float"/>'
           '<param name="Z" type="float"/></accessor></technique_common></source>'
           '<vertices id="v"><input semantic="POSITION" source="#p"/></vertices>'
           '<triangles count="12"><input semantic="VERTEX" source="#v" offset="0"/>'
           '<p>%s</p></triangles></mesh></geometry></library_geometries>'
           '<library_visual_scenes><visual_scene id="s"><node><instance_geometry url="#g"/>'
           '</node></visual_scene></library_visual_scenes>'
           '<scene><instance_visual_scene url="#s"/></scene></COLLADA>\n') % (
        " ".join("%g" % v for c in corners for v in c),
        " ".join(str(i) for f in faces for i in f))
    points_ply = (b"ply\nformat binary_little_endian 1.0\nelement vertex 8\nproperty float x\n"
                  b"property float y\nproperty float z\nproperty uchar red\nproperty uchar green\n"
                  b"property uchar blue\nend_header\n")
    points_ply += b"".join(struct.pack("<3f3B", *c, 200, 100, 50) for c in corners)
    xyz = "".join("%g %g %g 255 128 0\n" % c for c in corners)
    pcd = ("VERSION 0.7\nFIELDS x y z rgb\nSIZE 4 4 4 4\nTYPE F F F U\nCOUNT 1 1 1 1\n"
           "WIDTH 8\nHEIGHT 1\nPOINTS 8\nDATA ascii\n")
    pcd += "".join("%g %g %g 16711680\n" % c for c in corners)
    # LAS 1.2, point format 2: the bounds-free header, then records of 26 bytes.
    las = bytearray(227)
    las[0:4] = b"LASF"
    las[24:26] = bytes([1, 2])
    struct.pack_into("<HIIBHI", las, 94, 227, 227, 0, 2, 26, len(corners))
    struct.pack_into("<6d", las, 131, 0.001, 0.001, 0.001, 500000, 5400000, 0)
    for c in corners:
        las += struct.pack("<3iHBBbBH3H", *(int(v * 1000) for v in c), 100, 0, 2, 0, 0, 0,
                           65535, 0, 0)
    return {
        "points.ply": points_ply, "points.xyz": xyz.encode(), "points.pcd": pcd.encode(),
        "points.las": bytes(las),
        "box.obj": obj.encode(), "ascii.stl": stl.encode(), "binary.stl": binary_stl,
        "ascii.ply": ply.encode(), "binary.ply": binary_ply, "box.off": off.encode(),
        "box.gltf": text_gltf, "box.glb": glb, "box.dae": dae.encode(),
    }, {"box.mtl": b"newmtl red\nKd 1 0 0\nmap_Kd missing.png\n", "box.bin": buffer}


NUMBERS = [b"1e39", b"-1e39", b"nan", b"inf", b"0", b"-1", b"4294967295", b"2147483648",
           b"99999999999", b"1e-45", b"65536", b"3"]


def mutate(data, rng):
    data = bytearray(data)
    for _ in range(rng.randint(1, 4)):
        kind = rng.randrange(7)
        at = rng.randrange(len(data) + 1)
        if kind == 0 and data:  # flip bytes
            for _ in range(rng.randint(1, 8)):
                data[rng.randrange(len(data))] = rng.randrange(256)
        elif kind == 1:  # cut
            del data[at:]
        elif kind == 2:  # insert bytes
            data[at:at] = bytes(rng.randrange(256) for _ in range(rng.randint(1, 16)))
        elif kind == 3 and data:  # repeat a piece
            end = min(len(data), at + rng.randint(1, 200))
            data[at:at] = data[at:end] * rng.randint(1, 50)
        elif kind == 4:  # a number of another size
            numbers = [m for m in re.finditer(rb"-?[0-9][0-9.e+-]*", bytes(data))]
            if numbers:
                m = rng.choice(numbers)
                data[m.start():m.end()] = rng.choice(NUMBERS)
        elif kind == 5 and len(data) >= 4:  # a binary count or value of another size
            at = rng.randrange(len(data) - 3)
            data[at:at + 4] = struct.pack("<I", rng.choice(
                [0xffffffff, 0x7fffffff, 0x10000000, 0x7fc00000, 0x7f800000, 1 << 20]))
        elif kind == 6 and data:  # drop a piece
            del data[at:at + rng.randint(1, 64)]
    return bytes(data)


def children_of_run(marker):
    found = []
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                command = f.read()
        except OSError:
            continue
        if marker.encode() in command and b"--import-model" in command:
            found.append(int(pid))
    return found


def run_one(program, work, number, name, data, side_files):
    folder = os.path.join(work, "run%06d" % number)
    models = os.path.join(folder, "model")
    private_tmp = os.path.join(folder, "tmp")
    os.makedirs(models)
    os.makedirs(private_tmp)
    for side, side_data in side_files.items():
        with open(os.path.join(models, side), "wb") as f:
            f.write(side_data)
    path = os.path.join(models, name)
    with open(path, "wb") as f:
        f.write(data)
    # Qt makes a runtime folder in $TMPDIR where the session names none.
    runtime = os.path.join(folder, "runtime")
    os.makedirs(runtime, mode=0o700)
    # Settings of its own: no run reads another's or the user's.
    config = os.path.join(folder, "config")
    os.makedirs(config)
    environment = dict(os.environ, TMPDIR=private_tmp, XDG_RUNTIME_DIR=runtime,
                       XDG_CONFIG_HOME=config)
    started = time.monotonic()
    process = subprocess.Popen([program, "--output", os.path.join(folder, "picture.png"), path],
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE, env=environment, start_new_session=True)
    try:
        _, stderr = process.communicate(timeout=HANG_SECONDS)
        code = process.returncode
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        _, stderr = process.communicate()
        code = None
    seconds = time.monotonic() - started
    problems = []
    if code is None:
        problems.append("hang")
    elif code not in (0, 1):
        problems.append("exit %d" % code)
    elif seconds > SLOW_SECONDS:
        problems.append("slow %.0f s" % seconds)
    time.sleep(0.2)
    left = children_of_run(path)
    if left:
        problems.append("importer left running")
        for pid in left:
            try:
                os.kill(pid, signal.SIGKILL)
            except OSError:
                pass
    leftovers = os.listdir(private_tmp)
    if leftovers:
        problems.append("left in TMPDIR: " + " ".join(sorted(leftovers)[:3]))
    lines = stderr.decode(errors="replace").strip().splitlines()
    # The import library's words end a line in brackets, and only with --verbose.
    strays = [line for line in lines if not line.startswith("twincam: ") or line.endswith("]")]
    if strays:
        problems.append("not our words on stderr")
    return problems, code, seconds, lines, folder


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    program = os.path.abspath(sys.argv[1])
    findings = os.path.abspath(sys.argv[2])
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 180
    jobs = int(sys.argv[4]) if len(sys.argv) > 4 else 1
    seed = int(sys.argv[5]) if len(sys.argv) > 5 else 1
    os.makedirs(findings, exist_ok=True)
    files, side_files = seeds()
    names = sorted(files)
    rng = random.Random(seed)
    work = tempfile.mkdtemp(prefix="fuzz-program-", dir=findings)
    end = time.monotonic() + seconds
    runs = 0
    exits = {}
    found = 0
    slowest = (0.0, "")
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        pending = set()
        number = 0
        while pending or time.monotonic() < end:
            while time.monotonic() < end and len(pending) < jobs:
                name = names[number % len(names)]
                data = mutate(files[name], random.Random(rng.random()))
                pending.add(pool.submit(run_one, program, work, number, name, data, side_files))
                number += 1
            done, pending = concurrent.futures.wait(
                pending, return_when=concurrent.futures.FIRST_COMPLETED)
            for future in done:
                problems, code, took, lines, folder = future.result()
                runs += 1
                exits[code] = exits.get(code, 0) + 1
                if took > slowest[0]:
                    slowest = (took, os.path.basename(folder))
                if problems:
                    found += 1
                    kept = os.path.join(findings, os.path.basename(folder))
                    shutil.rmtree(kept, ignore_errors=True)
                    shutil.move(folder, kept)
                    print("%s: %s (%s)" % (kept, ", ".join(problems),
                                           lines[-1] if lines else "nothing said"))
                else:
                    shutil.rmtree(folder, ignore_errors=True)
    shutil.rmtree(work, ignore_errors=True)
    summary = ", ".join("exit %s: %d" % (code, count) for code, count in sorted(
        exits.items(), key=lambda item: str(item[0])))
    print("%d runs (seed %d), %s; slowest %.1f s; %d with findings" % (
        runs, seed, summary, slowest[0], found))
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
