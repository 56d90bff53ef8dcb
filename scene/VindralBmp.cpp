/*
 * Holds one picture and the OpenGL texture made from it. Pixels either come in through LoadFile
 * and stay here, or remain with the caller, who passes a decoded image and lends them for the
 * upload. A texture gets its full mipmap chain at once, or its base level first through
 * CreateBaseLevel and the rest later from the same image through BuildMipmaps. Texture calls need
 * the owning context current.
 */
#include "scene/VindralBmp.h"

#include <GL/glu.h>

#include <QFile>

#include <algorithm>
#include <utility>

#include "platform/GLPlatform.h"

namespace {

// A power of two shares no bit with its predecessor: 64 & 63 is 0, but 96 & 95 is 64. Zero would
// pass that test, hence the check for a positive side.
bool IsPowerOfTwo(std::int32_t side) {
    return side > 0 && (side & (side - 1)) == 0;
}

// Levels of a full mipmap chain down to 1 x 1.
int LevelCount(std::int32_t width, std::int32_t height) {
    // The longer side decides: 256 x 64 halves eight times to reach 1, giving 9 levels.
    int levels = 1;
    for (std::int32_t side = std::max(width, height); side > 1; side /= 2) {
        ++levels;
    }
    return levels;
}

// Whether gluBuild2DMipmaps takes the picture at its own size as the base level: both sides
// powers of two, and the level above the base accepted by the implementation (its own test).
bool KeepsItsSize(std::int32_t width, std::int32_t height) {
    if (!IsPowerOfTwo(width) || !IsPowerOfTwo(height)) {
        return false;
    }
    // The proxy target only asks whether such a level would fit; no texture is changed. A refusal
    // shows as a width of 0.
    glTexImage2D(GL_PROXY_TEXTURE_2D, 1, GL_RGBA, std::max(width / 2, 1), std::max(height / 2, 1),
                 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    GLint accepted = 0;
    glGetTexLevelParameteriv(GL_PROXY_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &accepted);
    return accepted != 0;
}

}  // namespace

TVindralBmp::TVindralBmp() {
    GLint units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    TextureUnits = units;
}

TVindralBmp::~TVindralBmp() {
    FreePixels();
    // Deleting needs the context that owns the name to be current.
    if (TextureName != 0 && glIsTexture(TextureName)) {
        glDeleteTextures(1, &TextureName);
    }
}

bool TVindralBmp::LoadFile(const QString& fileName) {
    FileName = fileName;
    // Freed before decoding, so a failed load leaves no pixels, while the sizes and any texture
    // stay as they were.
    FreePixels();
    std::optional<TDecodedImage> image = DecodeImageFile(QFile::encodeName(fileName).toStdString());
    if (!image) {
        return false;
    }
    Assign(std::move(*image));
    return true;
}

void TVindralBmp::Assign(TDecodedImage image) {
    Width = image.Width;
    Height = image.Height;
    ImageSize = image.ImageSize;
    BitsPerPixel = 32;
    Pixels = std::move(image.Pixels);
}

// Only recorded here; NewTexture applies it, so a texture that already exists keeps its old
// wrapping.
void TVindralBmp::SetWrap(GLenum wrapS, GLenum wrapT) {
    WrapS = wrapS;
    WrapT = wrapT;
}

void TVindralBmp::CreateTexture() {
    if (Pixels) {
        Upload(Pixels.get());
    }
}

void TVindralBmp::CreateTexture(const TDecodedImage& image) {
    if (!image.Pixels) {
        return;
    }
    Adopt(image);
    Upload(image.Pixels.get());
}

// True means that the base level stands alone and BuildMipmaps is still due. False means nothing
// is pending: either there were no pixels, or the picture needed rescaling and CreateTexture made
// the whole chain.
bool TVindralBmp::CreateBaseLevel(const TDecodedImage& image) {
    if (!image.Pixels) {
        return false;
    }
    if (!KeepsItsSize(image.Width, image.Height)) {
        CreateTexture(image);
        return false;
    }
    Adopt(image);
    NewTexture();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, Width, Height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.Pixels.get());
    return true;
}

void TVindralBmp::BuildMipmaps(const TDecodedImage& image) const {
    // The new levels must continue the base level already uploaded, so an image of another size is
    // refused.
    if (TextureName == 0 || !image.Pixels || image.Width != Width || image.Height != Height) {
        return;
    }
    // Keeps the caller's bindings: this runs between frames, in whatever state they left.
    glPushAttrib(GL_TEXTURE_BIT);
    if (const TActiveTextureProc activeTexture = CurrentExtensions().ActiveTexture) {
        activeTexture(GL_TEXTURE0);
    }
    glBindTexture(GL_TEXTURE_2D, TextureName);
    // The image counts as level 0 and only levels from 1 up are stored: for 1024 x 512, levels 1
    // to 10.
    gluBuild2DMipmapLevels(GL_TEXTURE_2D, GL_RGBA, Width, Height, GL_RGBA, GL_UNSIGNED_BYTE, 0, 1,
                           LevelCount(Width, Height) - 1, image.Pixels.get());
    glPopAttrib();
}

// Takes over the sizes but not the pixels, which stay with the caller; any pixels held from before
// are dropped.
void TVindralBmp::Adopt(const TDecodedImage& image) {
    FreePixels();
    Width = image.Width;
    Height = image.Height;
    ImageSize = image.ImageSize;
    BitsPerPixel = 32;
}

// Leaves the new texture bound, as both upload paths rely on. The old name is given up, so a
// display list that binds it must be compiled again.
void TVindralBmp::NewTexture() {
    if (TextureName != 0) {
        glDeleteTextures(1, &TextureName);
    }
    glGenTextures(1, &TextureName);
    glBindTexture(GL_TEXTURE_2D, TextureName);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GLint(WrapS));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLint(WrapT));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLint(MagFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(MinFilter));
}

void TVindralBmp::Upload(const std::uint8_t* pixels) {
    NewTexture();
    // Scales sides that are not powers of two, so the texture may differ in size from Width and
    // Height.
    gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, Width, Height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
}

void TVindralBmp::Bind() const {
    if (TextureName != 0) {
        glBindTexture(GL_TEXTURE_2D, TextureName);
    }
}

// Leaves the given unit active, so later Bind calls go to it too.
void TVindralBmp::BindUnit(GLenum unit) const {
    if (TextureUnits <= 1) {
        Bind();
        return;
    }
    const TActiveTextureProc activeTexture = CurrentExtensions().ActiveTexture;
    // With 4 units, GL_TEXTURE0 to GL_TEXTURE0 + 3 pass; anything else changes neither the unit
    // nor the binding.
    if (TextureName == 0 || unit < GL_TEXTURE0 || activeTexture == nullptr ||
        std::int64_t(unit) - GL_TEXTURE0 >= TextureUnits) {
        return;
    }
    activeTexture(unit);
    glBindTexture(GL_TEXTURE_2D, TextureName);
}

void TVindralBmp::FreePixels() {
    Pixels.reset();
}

std::int64_t TVindralBmp::RowBytes(int bits) const {
    return BmpRowBytes(Width, bits);
}

// Works on the pixels held here, which are null after Adopt. The count is widened before
// multiplying, since 65536 x 65536 overflows 32 bits.
void TVindralBmp::SwapRedBlue() {
    ::SwapRedBlue(Pixels.get(), std::int64_t(Width) * Height);
}

void TVindralBmp::FillAlpha(std::uint8_t alpha) {
    ::FillAlpha(Pixels.get(), std::int64_t(Width) * Height, alpha);
}

void TVindralBmp::CopyRgb(const std::uint8_t* source, std::int64_t skip, bool swap) {
    ::CopyRgb(source, Pixels.get(), Width, Height, skip, swap);
}

int TVindralBmp::LowestSetBit(std::uint32_t mask) {
    // Without the leading :: this would call itself without end.
    return ::LowestSetBit(mask);
}

int TVindralBmp::CountBits(std::uint32_t mask) {
    return ::CountBits(mask);
}

std::uint8_t TVindralBmp::ExpandBits(std::uint32_t value, int bits) {
    return ::ExpandBits(value, bits);
}
