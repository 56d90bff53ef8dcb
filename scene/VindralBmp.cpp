#include "scene/VindralBmp.h"

#include <GL/glu.h>

#include <QFile>

#include <utility>

#include "platform/GLPlatform.h"

TVindralBmp::TVindralBmp() {
    GLint units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    TextureUnits = units;
}

TVindralBmp::~TVindralBmp() {
    FreePixels();
    if (TextureName != 0 && glIsTexture(TextureName)) {
        glDeleteTextures(1, &TextureName);
    }
}

bool TVindralBmp::LoadFile(const QString& fileName) {
    FileName = fileName;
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
    FreePixels();
    Width = image.Width;
    Height = image.Height;
    ImageSize = image.ImageSize;
    BitsPerPixel = 32;
    Upload(image.Pixels.get());
}

void TVindralBmp::Upload(const std::uint8_t* pixels) {
    if (TextureName != 0) {
        glDeleteTextures(1, &TextureName);
    }
    glGenTextures(1, &TextureName);
    glBindTexture(GL_TEXTURE_2D, TextureName);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GLint(WrapS));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLint(WrapT));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLint(MagFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(MinFilter));
    gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, Width, Height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
}

void TVindralBmp::Bind() const {
    if (TextureName != 0) {
        glBindTexture(GL_TEXTURE_2D, TextureName);
    }
}

void TVindralBmp::BindUnit(GLenum unit) const {
    if (TextureUnits <= 1) {
        Bind();
        return;
    }
    const TActiveTextureProc activeTexture = CurrentExtensions().ActiveTexture;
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
    return ::LowestSetBit(mask);
}

int TVindralBmp::CountBits(std::uint32_t mask) {
    return ::CountBits(mask);
}

std::uint8_t TVindralBmp::ExpandBits(std::uint32_t value, int bits) {
    return ::ExpandBits(value, bits);
}
