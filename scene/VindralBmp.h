#pragma once

#include <GL/gl.h>

#include <QString>

#include <array>
#include <cstdint>
#include <memory>

#include "scene/ImageDecoder.h"

// One image file (BMP, JPEG or TGA) turned into one mipmapped OpenGL texture.
// Every operation that touches OpenGL needs a current context; so does the construction.
class TVindralBmp {
  public:
    // No side of an image may exceed this; larger files are refused before anything is allocated.
    static constexpr int MaxSide = MaxImageSide;

    TVindralBmp();
    virtual ~TVindralBmp();
    TVindralBmp(const TVindralBmp&) = delete;
    TVindralBmp& operator=(const TVindralBmp&) = delete;

    // Reads the file by its extension (.bmp, .jpg, .tga in any case) into Pixels.
    bool LoadFile(const QString& fileName);
    // Takes effect at the next CreateTexture.
    void SetWrap(GLenum wrapS, GLenum wrapT);
    // Takes a picture decoded elsewhere as Pixels, as a successful LoadFile would.
    void Assign(TDecodedImage image);
    // Makes a new texture from Pixels (the old one is deleted); nothing without pixels.
    void CreateTexture();
    // Makes a new texture from a picture decoded elsewhere, which stays with the caller: one
    // decode can feed the textures of several contexts. Pixels is released, Width and Height
    // become the picture's.
    void CreateTexture(const TDecodedImage& image);
    // The texture CreateTexture(image) makes, but with its base level alone: all that a
    // GL_LINEAR minification ever samples. BuildMipmaps(image) later adds the other levels,
    // the same as CreateTexture would have made them. Where the mipmap builder would rescale
    // the picture (a side not a power of two, too large), the base level would differ:
    // then the whole texture is made at once and the result is false (no levels to add).
    bool CreateBaseLevel(const TDecodedImage& image);
    // Adds the levels above the base level to the texture made by CreateBaseLevel(image).
    void BuildMipmaps(const TDecodedImage& image) const;
    void Bind() const;
    // Binds on texture unit `unit` (GL_TEXTURE0 + i) when the implementation has it.
    void BindUnit(GLenum unit) const;

    GLuint TextureName = 0;
    QString FileName;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::int32_t BitsPerPixel = 0;
    // Width x Height x 4 bytes (red, green, blue, alpha), bottom row first; null when empty.
    std::unique_ptr<std::uint8_t[]> Pixels;
    // Blue, green, red, reserved per entry. Left empty: the decoders keep a file's table to
    // themselves.
    std::array<std::uint8_t, 256 * 4> ColorTable{};
    GLenum MinFilter = GL_LINEAR;
    GLenum MagFilter = GL_LINEAR;
    GLenum WrapS = GL_REPEAT;
    GLenum WrapT = GL_REPEAT;
    std::int32_t ImageSize = 0;
    std::int32_t TextureUnits = 0;

    // Pixel helpers, public so that their corner cases can be tried directly.
    std::int64_t RowBytes(int bits) const;
    void SwapRedBlue();
    void FillAlpha(std::uint8_t alpha);
    void CopyRgb(const std::uint8_t* source, std::int64_t skip, bool swap);
    static int LowestSetBit(std::uint32_t mask);
    static int CountBits(std::uint32_t mask);
    static std::uint8_t ExpandBits(std::uint32_t value, int bits);

  private:
    void FreePixels();
    void Upload(const std::uint8_t* pixels);
    void NewTexture();
    void Adopt(const TDecodedImage& image);
};
