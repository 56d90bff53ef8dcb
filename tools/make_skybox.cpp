// Draws twincam's sky box: six 1024 x 1024 JPEG faces S-BK.jpg ... S-RT.jpg of a daylight sky
// (gradient, hazy horizon, sun, soft clouds, fields below the horizon). Every pixel is worked out
// from its direction in space, so the faces meet without seams. The output is the same on every
// run. Usage: make_skybox [output folder] [side]
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <jpeglib.h>

namespace {

// Serves as a direction, a point in space and a colour, where x, y and z are red, green and blue
// with 1 as full strength.
struct Vec {
    double x, y, z;
};

Vec operator+(Vec a, Vec b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec operator-(Vec a, Vec b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec operator*(Vec a, double k) {
    return {a.x * k, a.y * k, a.z * k};
}
double Dot(Vec a, Vec b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// The vector must not be zero. Points on the faces of the cube are at least 1 long, so rays
// through them qualify.
Vec Normalized(Vec a) {
    return a * (1.0 / std::sqrt(Dot(a, a)));
}
// Gives a at t = 0 and b at t = 1. It does not clamp t, so a value outside that range overshoots.
Vec Mix(Vec a, Vec b, double t) {
    return a + (b - a) * t;
}

double Clamp01(double v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}
// Eases from 0 to 1 between two different edges and stays flat beyond them: SmoothStep(0, 0.6,
// 0.3) has t = 0.5 and returns 0.25 * 2 = 0.5.
double SmoothStep(double edge0, double edge1, double v) {
    const double t = Clamp01((v - edge0) / (edge1 - edge0));
    return t * t * (3 - 2 * t);
}

// Where the sky box puts each face and how its picture lies on it: the texture coordinates of
// three corners. Texture t = 0 is the picture's bottom row (the loader stores it first).
struct Face {
    const char* code;
    Vec origin;  // (s, t) = (0, 0)
    Vec sEnd;    // (1, 0)
    Vec tEnd;    // (0, 1)
};

// Adjoining faces name the same cube edge: BK at s = 1 and RT at s = 0 both run along x = 1, z =
// -1. Changing one corner alone would mirror or skew that picture and break the match with its
// neighbours.
const Face kFaces[6] = {
    {"BK", {-1, -1, -1}, {1, -1, -1}, {-1, 1, -1}},  // z min
    {"FR", {1, -1, 1}, {-1, -1, 1}, {1, 1, 1}},      // z max
    {"DN", {-1, -1, -1}, {1, -1, -1}, {-1, -1, 1}},  // y min
    {"UP", {-1, 1, -1}, {1, 1, -1}, {-1, 1, 1}},     // y max
    {"LF", {-1, -1, 1}, {-1, -1, -1}, {-1, 1, 1}},   // x min
    {"RT", {1, -1, -1}, {1, -1, 1}, {1, 1, -1}},     // x max
};

// Perlin's gradient noise in three dimensions, with a permutation from a fixed seed.
class Noise {
  public:
    explicit Noise(std::uint32_t seed) {
        for (int i = 0; i < 256; ++i) {
            perm_[i] = i;
        }
        // Shuffles by swapping each entry with one at or below it, so the table still holds every
        // value from 0 to 255 once. The seed arithmetic wraps at 32 bits, and the shift drops the
        // low bits, which repeat soonest in such a generator.
        for (int i = 255; i > 0; --i) {
            seed = seed * 1664525u + 1013904223u;
            const int j = int((seed >> 8) % std::uint32_t(i + 1));
            std::swap(perm_[i], perm_[j]);
        }
        for (int i = 0; i < 256; ++i) {
            // The second half repeats the first so that At needs no wrapping: its largest index is
            // 255 + 255 + 1 = 511.
            perm_[256 + i] = perm_[i];
        }
    }

    double At(Vec p) const {
        // The mask repeats the noise every 256 units and also handles negative positions: -0.3
        // falls in cell -1, which becomes 255, with fraction 0.7.
        const int xi = int(std::floor(p.x)) & 255, yi = int(std::floor(p.y)) & 255,
                  zi = int(std::floor(p.z)) & 255;
        const double x = p.x - std::floor(p.x), y = p.y - std::floor(p.y),
                     z = p.z - std::floor(p.z);
        const double u = Fade(x), v = Fade(y), w = Fade(z);
        const int a = perm_[xi] + yi, aa = perm_[a] + zi, ab = perm_[a + 1] + zi;
        const int b = perm_[xi + 1] + yi, ba = perm_[b] + zi, bb = perm_[b + 1] + zi;
        // x0 to x3 are the cell's four edges along x, blended between their end corners. The
        // return line then blends them along y and z.
        const double x0 = Lerp(u, Grad(perm_[aa], x, y, z), Grad(perm_[ba], x - 1, y, z));
        const double x1 = Lerp(u, Grad(perm_[ab], x, y - 1, z), Grad(perm_[bb], x - 1, y - 1, z));
        const double x2 =
            Lerp(u, Grad(perm_[aa + 1], x, y, z - 1), Grad(perm_[ba + 1], x - 1, y, z - 1));
        const double x3 =
            Lerp(u, Grad(perm_[ab + 1], x, y - 1, z - 1), Grad(perm_[bb + 1], x - 1, y - 1, z - 1));
        return Lerp(w, Lerp(v, x0, x1), Lerp(v, x2, x3));
    }

    // Fractal sum of octaves, roughly in 0..1.
    double Fbm(Vec p, int octaves) const {
        // Each octave has half the strength of the one before, and norm collects the strengths so
        // that the octave count does not change the scale. At least one octave is needed, or the
        // division is 0 / 0.
        double sum = 0, amplitude = 0.5, norm = 0;
        for (int i = 0; i < octaves; ++i) {
            sum += amplitude * At(p);
            norm += amplitude;
            amplitude *= 0.5;
            // A factor slightly off 2, plus a shift, keeps the cell corners of successive octaves,
            // where the noise is 0, from falling together.
            p = p * 2.03 + Vec{17.1, 5.3, 11.7};
        }
        // An average of 0.25 becomes 0.5 + 0.5 * 0.25 * 1.6 = 0.7. Extremes can leave 0..1, and
        // the SmoothStep calls that take the result clamp them.
        return 0.5 + 0.5 * sum / norm * 1.6;
    }

  private:
    // Slope and curvature are 0 at both ends, so no crease shows where cells meet.
    static double Fade(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }
    static double Lerp(double t, double a, double b) { return a + t * (b - a); }
    // The low four bits pick a gradient along two of the axes, which makes the dot product a plain
    // sum: hash 5 gives z - x.
    static double Grad(int hash, double x, double y, double z) {
        const int h = hash & 15;
        const double u = h < 8 ? x : y;
        const double v = h < 4 ? y : (h == 12 || h == 14 ? x : z);
        return ((h & 1) ? -u : u) + ((h & 2) ? -v : v);
    }
    int perm_[512];
};

// The y part is 0.42 / 0.994 = 0.423, which puts the sun about 25 degrees above the horizon.
const Vec kSun = Normalized({-0.45, 0.42, 0.78});
const Vec kZenith{0.20, 0.42, 0.80};
const Vec kHorizon{0.78, 0.86, 0.93};
const Vec kHaze{0.80, 0.84, 0.86};
const Vec kGroundNear{0.26, 0.36, 0.20};
const Vec kGroundFar{0.46, 0.52, 0.40};
const Vec kFieldLight{0.55, 0.58, 0.30};
const Vec kFieldDark{0.20, 0.30, 0.16};

Vec Sky(Vec d, const Noise& clouds) {
    const double up = std::max(d.y, 0.0);
    // The exponent below 1 makes the blue set in quickly: at height 0.1 the colour is already 28
    // percent of the way to the zenith.
    Vec color = Mix(kHorizon, kZenith, std::pow(up, 0.55));
    const double toSun = Dot(d, kSun);
    // The sum may pass 1; ToByte cuts it off at the end.
    color = color + Vec{1.0, 0.85, 0.6} * (0.35 * std::pow(Clamp01(toSun), 12));  // glow
    // Clouds lie on a plane above the viewer: the noise is taken where the ray meets it.
    if (d.y > 0.01) {
        const Vec onPlane{d.x / d.y * 1.6, d.z / d.y * 1.6, 0.0};
        const double density = clouds.Fbm(onPlane + Vec{0, 0, 3.7}, 6);
        // The second factor is 0 up to height 0.02, so the cut at 0.01, which keeps the division
        // above in bounds, leaves no visible line.
        const double cover = SmoothStep(0.52, 0.78, density) * SmoothStep(0.02, 0.22, d.y);
        const double lit = 0.93 + 0.07 * SmoothStep(0.5, 1.0, toSun);
        const double shade = 1.0 - 0.18 * SmoothStep(0.6, 0.9, density);
        color = Mix(color, Vec{1, 1, 1} * (lit * shade), cover * 0.9);
    }
    const double disc = SmoothStep(0.99970, 0.99985, toSun);  // the sun, about 1 degree across
    // Mixed in last, so clouds do not cover the disc.
    return Mix(color, Vec{1.0, 0.98, 0.92}, disc);
}

Vec Ground(Vec d, const Noise& fields) {
    const double down = -d.y;
    Vec color = Mix(kGroundFar, kGroundNear, SmoothStep(0.0, 0.6, down));
    // Avoids dividing by almost nothing. The fields only begin to show at 0.02, so the limit
    // itself cannot be seen.
    if (down > 0.005) {
        const Vec onGround{d.x / down * 4.0, d.z / down * 4.0, 9.1};
        const double patch = fields.Fbm(onGround, 5);
        const Vec field = Mix(kFieldDark, kFieldLight, SmoothStep(0.35, 0.65, patch));
        color = Mix(color, field, 0.55 * SmoothStep(0.02, 0.3, down));
    }
    return Mix(kHaze, color, SmoothStep(0.0, 0.12, down));  // haze along the horizon
}

Vec ColorOf(Vec d, const Noise& clouds, const Noise& fields) {
    // A level ray, with y exactly 0, counts as sky, so Ground gets only rays that point down.
    return d.y >= 0 ? Sky(d, clouds) : Ground(d, fields);
}

// The dither decides which way a value between two steps goes: 0.5 is 127.5, which gives 127 with
// -0.5 and 128 with 0.4375. The second clamp is needed because black with -0.5 rounds to -1.
std::uint8_t ToByte(double v, double dither) {
    const long byte = std::lround(Clamp01(v) * 255.0 + dither);
    return std::uint8_t(byte < 0 ? 0 : (byte > 255 ? 255 : byte));
}

std::vector<std::uint8_t> RenderFace(const Face& face, int side, const Noise& clouds,
                                     const Noise& fields) {
    static const double kBayer[4][4] = {
        {0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    std::vector<std::uint8_t> rows(std::size_t(side) * side * 3);
    const Vec sAxis = face.sEnd - face.origin, tAxis = face.tEnd - face.origin;
    for (int row = 0; row < side; ++row) {  // top row of the picture first
        // Samples are taken at pixel centres, and t falls as the row grows because t = 0 is the
        // bottom. With side 1024 the top row has t = 0.9995.
        const double t = 1.0 - (row + 0.5) / side;
        for (int col = 0; col < side; ++col) {
            const double s = (col + 0.5) / side;
            const Vec d = Normalized(face.origin + sAxis * s + tAxis * t);
            const Vec c = ColorOf(d, clouds, fields);
            // The matrix values 0 to 15 become offsets from -0.5 to 0.4375 of one byte step.
            const double dither = kBayer[row & 3][col & 3] / 16.0 - 0.5;  // against banding
            std::uint8_t* out = &rows[(std::size_t(row) * side + col) * 3];
            out[0] = ToByte(c.x, dither);
            out[1] = ToByte(c.y, dither);
            out[2] = ToByte(c.z, dither);
        }
    }
    return rows;
}

bool WriteJpeg(const std::string& path, int side, const std::vector<std::uint8_t>& rows) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    // The standard handler ends the process on a fatal libjpeg error, so false comes from opening
    // or closing the file.
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = JDIMENSION(side);
    info.image_height = JDIMENSION(side);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // Needs the input colour space set above, and must precede the quality and coding settings,
    // which it would otherwise overwrite.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 88, TRUE);
    info.optimize_coding = TRUE;
    jpeg_start_compress(&info, TRUE);
    // Writing a scanline advances next_scanline, which ends the loop.
    while (info.next_scanline < info.image_height) {
        auto* row = const_cast<JSAMPLE*>(&rows[std::size_t(info.next_scanline) * side * 3]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // Closing flushes the last buffered bytes, so a full disk may show up only here.
    return std::fclose(file) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string folder = argc > 1 ? argv[1] : ".";
    const int side = argc > 2 ? std::atoi(argv[2]) : 1024;
    // Also catches an argument that is not a number, which atoi turns into 0.
    if (side < 8 || side > 8192) {
        std::fprintf(stderr, "side must lie between 8 and 8192\n");
        return 2;
    }
    // The six faces share these two generators. Separate seeds per face would break clouds and
    // fields at the edges.
    const Noise clouds(20261215u), fields(4242u);
    for (const Face& face : kFaces) {
        const std::string path = folder + "/S-" + face.code + ".jpg";
        // Stops at the first face that cannot be written; those already finished stay on disk. The
        // folder must exist, as nothing here creates it.
        if (!WriteJpeg(path, side, RenderFace(face, side, clouds, fields))) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
