#!/usr/bin/env python3
"""Draws the three 32 x 32 two-colour cursors as XPM files in resources/.

Black shapes with a one-pixel white rim; everything else transparent.
Run from the repository's top folder: python3 tools/make_cursors.py
"""
import math
import os

SIZE = 32


def blank():
    return [[False] * SIZE for _ in range(SIZE)]


def put(grid, x, y):
    if 0 <= x < SIZE and 0 <= y < SIZE:
        grid[y][x] = True


def rect(grid, x0, y0, x1, y1):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            put(grid, x, y)


def triangle(grid, a, b, c):
    xs = [a[0], b[0], c[0]]
    ys = [a[1], b[1], c[1]]

    def side(p, q, r):
        return (q[0] - p[0]) * (r[1] - p[1]) - (q[1] - p[1]) * (r[0] - p[0])

    for y in range(min(ys), max(ys) + 1):
        for x in range(min(xs), max(xs) + 1):
            p = (x, y)
            s1, s2, s3 = side(a, b, p), side(b, c, p), side(c, a, p)
            if (s1 >= 0 and s2 >= 0 and s3 >= 0) or (s1 <= 0 and s2 <= 0 and s3 <= 0):
                put(grid, x, y)


def move_cursor():
    g = blank()
    c = 15
    rect(g, c - 1, 5, c + 1, 25)
    rect(g, 5, c - 1, 25, c + 1)
    triangle(g, (c, 0), (c - 5, 5), (c + 5, 5))
    triangle(g, (c, 30), (c - 5, 25), (c + 5, 25))
    triangle(g, (0, c), (5, c - 5), (5, c + 5))
    triangle(g, (30, c), (25, c - 5), (25, c + 5))
    return g


def rotate_cursor():
    g = blank()
    cx, cy, r_out, r_in = 15, 14, 11, 8
    for y in range(SIZE):
        for x in range(SIZE):
            d = math.hypot(x - cx, y - cy)
            angle = math.degrees(math.atan2(y - cy, x - cx)) % 360
            if r_in <= d <= r_out and not (300 <= angle <= 345):
                put(g, x, y)
    # Arrow head at the open end of the ring, pointing along the turn.
    triangle(g, (cx + 6, cy - 13), (cx + 6, cy - 2), (cx + 14, cy - 8))
    rect(g, cx - 1, cy - 1, cx + 1, cy + 1)
    return g


def select_cursor():
    g = blank()
    # Index finger, tip at (7, 2).
    rect(g, 6, 3, 9, 16)
    rect(g, 7, 2, 8, 2)
    # The other fingers, folded.
    rect(g, 10, 11, 13, 17)
    rect(g, 14, 12, 17, 18)
    rect(g, 18, 13, 21, 19)
    # Palm and wrist.
    rect(g, 6, 17, 21, 25)
    rect(g, 8, 26, 19, 29)
    # Thumb.
    rect(g, 2, 15, 5, 19)
    rect(g, 3, 20, 5, 22)
    return g


def outline(grid):
    rim = blank()
    for y in range(SIZE):
        for x in range(SIZE):
            if grid[y][x]:
                continue
            for dx in (-1, 0, 1):
                for dy in (-1, 0, 1):
                    nx, ny = x + dx, y + dy
                    if 0 <= nx < SIZE and 0 <= ny < SIZE and grid[ny][nx]:
                        rim[y][x] = True
    return rim


def write_xpm(path, name, grid):
    rim = outline(grid)
    rows = []
    for y in range(SIZE):
        row = ''.join('#' if grid[y][x] else ('.' if rim[y][x] else ' ') for x in range(SIZE))
        rows.append(row)
    with open(path, 'w') as out:
        out.write('/* XPM */\n')
        out.write(f'static const char *{name.lower()}_cursor[] = {{\n')
        out.write(f'"{SIZE} {SIZE} 3 1",\n')
        out.write('"  c None",\n".  c #FFFFFF",\n"# c #000000",\n')
        out.write(',\n'.join(f'"{r}"' for r in rows))
        out.write('\n};\n')


def main():
    os.makedirs('resources', exist_ok=True)
    write_xpm('resources/MOVE.xpm', 'MOVE', move_cursor())
    write_xpm('resources/ROTATE.xpm', 'ROTATE', rotate_cursor())
    write_xpm('resources/SELECT.xpm', 'SELECT', select_cursor())


if __name__ == '__main__':
    main()
