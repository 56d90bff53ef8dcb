/*
 * Drives TVindralBmp from a file on disk to a live GL texture and checks what GL reports back.
 * Tests build small pictures in memory, write them to a temporary folder or decode them directly,
 * hand them to the image object and read pixels, parameters and bindings from the context. Since
 * those queries look at whichever texture, unit and context are current, the order of bind and
 * reset calls is part of what a test proves. The later tests compare a mipmap chain built in two
 * steps with one built at once.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "scene/VindralBmp.h"
#include "tests/ImageFiles.h"
#include "tests/TestSupport.h"

namespace {

using TRgba = std::array<int, 4>;

// Rows are stored one after another, four bytes to a pixel: with Width 2, pixel (1, 1) starts at
// byte (1 * 2 + 1) * 4 = 12. There is no bounds check, so Pixels must be set and the position must
// lie inside the picture.
TRgba PixelAt(const TVindralBmp& image, int x, int row) {
    const std::uint8_t* p = image.Pixels.get() + (std::int64_t(row) * image.Width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

GLint Integer(GLenum name) {
    // A query that GL rejects writes nothing, so the result is then 0 and not a stray value.
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// Taking the bytes by value leaves the caller's picture whole while this copy is cut short.
TBytes Prefix(TBytes bytes, std::size_t length) {
    bytes.resize(length);
    return bytes;
}

// Reads whichever texture is bound. Width and height must be those of its level 0, because GL
// writes the whole level without knowing the size of the buffer. Four-byte pixels keep rows
// aligned, so the default packing adds no padding.
std::vector<std::uint8_t> TextureLevel0(int width, int height) {
    std::vector<std::uint8_t> pixels(std::size_t(width) * std::size_t(height) * 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

class VindralBmpTest : public ::testing::Test {
  protected:
    // Returns the path of the written file, ready to be passed to LoadFile.
    QString Write(const QString& name, const TBytes& bytes) {
        return WriteFile(dir.path(), name, bytes);
    }

    TestGLContext gl;  // first: the image below is made and freed with it current
    QTemporaryDir dir;
    TVindralBmp image;
};

TEST_F(VindralBmpTest, ReaderIsChosenByTheExtensionInAnyCase) {
    const TBytes bmp = SolidImage(".bmp", 2, 10, 20, 30);
    const TBytes jpg = SolidImage(".jpg", 2, 10, 20, 30);
    const TBytes tga = MakeTga(TwoPixelTga(24));
    // A folder with a dot in its name shows that the extension is looked for in the file name
    // alone: "folder.bmp/none" must not load.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.bmp"));
    const struct {
        QString name;
        // A reference is enough here, since the three byte buffers outlive the table.
        const TBytes& bytes;
        bool loads;
    } cases[] = {
        {"upper.JPG", jpg, true},        {"mixed.Jpg", jpg, true},
        {"upper.BMP", bmp, true},        {"mixed.TgA", tga, true},
        {"long.jpeg", jpg, false},       {"none", bmp, false},
        {"folder.bmp/none", bmp, false}, {"content-is-jpeg.bmp", jpg, false},
        {"two.bmp.txt", bmp, false},
    };
    // One image object goes through the whole table, so a refused file that follows a loaded one,
    // such as long.jpeg after mixed.TgA, also proves that the old pixels are dropped.
    for (const auto& c : cases) {
        const QString path = Write(c.name, c.bytes);
        EXPECT_EQ(image.LoadFile(path), c.loads) << c.name.toStdString();
        EXPECT_EQ(image.Pixels != nullptr, c.loads) << c.name.toStdString();
        // The path is recorded even when the load fails.
        EXPECT_EQ(image.FileName, path);
    }
}

TEST_F(VindralBmpTest, TextureHoldsThePixelsWithAFullMipmapChain) {
    BmpLayout bmp = TwoPixelBmp32();
    bmp.height = 2;
    // A second row of two four-byte pixels to match the new height. The picture becomes 2 x 2 and
    // takes 16 bytes.
    bmp.pixels.insert(bmp.pixels.end(), {9, 10, 11, 12, 13, 14, 15, 16});
    ASSERT_TRUE(image.LoadFile(Write("a.bmp", MakeBmp(bmp))));
    // Set before CreateTexture, so the parameters read below show that the chosen wrap reaches the
    // new texture.
    image.SetWrap(GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);
    image.CreateTexture();
    ASSERT_NE(image.TextureName, 0u);
    EXPECT_EQ(Integer(GL_TEXTURE_BINDING_2D), GLint(image.TextureName));
    const struct {
        GLenum parameter;
        GLint value;
    } parameters[] = {{GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE},
                      {GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE},
                      {GL_TEXTURE_MAG_FILTER, GL_LINEAR},
                      {GL_TEXTURE_MIN_FILTER, GL_LINEAR}};
    for (const auto& p : parameters) {
        GLint value = 0;
        // Reads the texture that CreateTexture left bound, as the binding check above has
        // confirmed.
        glGetTexParameteriv(GL_TEXTURE_2D, p.parameter, &value);
        EXPECT_EQ(value, p.value) << std::hex << p.parameter;
    }
    std::vector<std::uint8_t> level0(16);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, level0.data());
    EXPECT_EQ(level0, std::vector<std::uint8_t>(image.Pixels.get(), image.Pixels.get() + 16));
    GLint level1Width = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &level1Width);
    // Level 1 of a 2 x 2 texture is 1 x 1. A level that was never made would report width 0.
    EXPECT_EQ(level1Width, 1);
    // GL keeps an error until it is read, so this one check covers the calls before it as well.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(VindralBmpTest, FailedLoadKeepsTheOldTextureBindable) {
    ASSERT_TRUE(image.LoadFile(Write("a.bmp", SolidImage(".bmp", 4, 9, 8, 7))));
    image.CreateTexture();
    const GLuint name = image.TextureName;
    ASSERT_NE(name, 0u);

    // Twenty bytes end inside the BMP headers, so there is no picture to decode.
    EXPECT_FALSE(image.LoadFile(Write("b.bmp", Prefix(SolidImage(".bmp", 4, 1, 1, 1), 20))));
    EXPECT_EQ(image.Pixels, nullptr);
    image.CreateTexture();  // without pixels: nothing
    EXPECT_EQ(image.TextureName, name);
    EXPECT_TRUE(glIsTexture(name));
    // Unbinding first makes the next check depend on Bind itself and not on a binding left from
    // before.
    glBindTexture(GL_TEXTURE_2D, 0);
    image.Bind();
    EXPECT_EQ(Integer(GL_TEXTURE_BINDING_2D), GLint(name));

    TVindralBmp empty;
    // With a real texture bound, an empty image that bound name 0 would be noticed.
    glBindTexture(GL_TEXTURE_2D, name);
    empty.CreateTexture();
    empty.Bind();
    EXPECT_EQ(empty.TextureName, 0u);
    EXPECT_EQ(Integer(GL_TEXTURE_BINDING_2D), GLint(name)) << "an empty image binds nothing";
}

TEST_F(VindralBmpTest, DestructionDeletesTheTexture) {
    GLuint name = 0;
    {
        TVindralBmp scoped;
        ASSERT_TRUE(scoped.LoadFile(Write("a.bmp", SolidImage(".bmp", 2, 1, 2, 3))));
        scoped.CreateTexture();
        // The name is copied out because the object is gone after the closing brace, when GL is
        // asked about it again.
        name = scoped.TextureName;
        ASSERT_TRUE(glIsTexture(name));
    }
    EXPECT_FALSE(glIsTexture(name));
}

TEST_F(VindralBmpTest, BindUnitStaysWithinTheImplementationsUnits) {
    const TActiveTextureProc activeTexture = CurrentExtensions().ActiveTexture;
    ASSERT_NE(activeTexture, nullptr);
    ASSERT_GE(image.TextureUnits, 2) << "the software renderer offers several units";
    ASSERT_TRUE(image.LoadFile(Write("a.bmp", SolidImage(".bmp", 2, 1, 2, 3))));
    image.CreateTexture();
    // Empties units 1 and 0 in that order, so unit 0 is left active for the next check.
    const auto reset = [&] {
        for (GLenum unit : {GL_TEXTURE1, GL_TEXTURE0}) {
            activeTexture(unit);
            glBindTexture(GL_TEXTURE_2D, 0);
        }
    };
    // A texture binding belongs to its unit, so the unit has to be made active to read it. The
    // previous one is put back, which keeps the helper from disturbing later checks.
    const auto boundOn = [&](GLenum unit) {
        const GLint active = Integer(GL_ACTIVE_TEXTURE);
        activeTexture(unit);
        const GLint bound = Integer(GL_TEXTURE_BINDING_2D);
        activeTexture(GLenum(active));
        return GLuint(bound);
    };

    reset();
    image.BindUnit(GL_TEXTURE1);
    EXPECT_EQ(Integer(GL_ACTIVE_TEXTURE), GL_TEXTURE1);
    EXPECT_EQ(boundOn(GL_TEXTURE1), image.TextureName);

    // One unit past the last and one below the first: both requests must leave the active unit and
    // its binding alone.
    for (GLenum outside : {GLenum(GL_TEXTURE0 + image.TextureUnits), GLenum(GL_TEXTURE0 - 1)}) {
        reset();
        image.BindUnit(outside);
        EXPECT_EQ(Integer(GL_ACTIVE_TEXTURE), GL_TEXTURE0) << std::hex << outside;
        EXPECT_EQ(boundOn(GL_TEXTURE0), 0u) << std::hex << outside;
    }

    reset();
    image.TextureUnits = 1;  // a single unit: any unit means the active one
    image.BindUnit(GL_TEXTURE0 + 5);
    EXPECT_EQ(Integer(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
    EXPECT_EQ(boundOn(GL_TEXTURE0), image.TextureName);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(VindralBmpTest, LoadFileTakesTheDecodedPicture) {
    BmpLayout bmp = TwoPixelBmp32();
    bmp.height = 2;
    bmp.pixels.insert(bmp.pixels.end(), {9, 10, 11, 12, 13, 14, 15, 16});
    const TBytes bytes = MakeBmp(bmp);
    ASSERT_TRUE(image.LoadFile(Write("a.bmp", bytes)));
    const std::optional<TDecodedImage> decoded = DecodeBmp(bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(image.Width, 2);
    EXPECT_EQ(image.Height, 2);
    EXPECT_EQ(image.BitsPerPixel, 32);
    EXPECT_EQ(image.ImageSize, 16);
    EXPECT_TRUE(std::equal(image.Pixels.get(), image.Pixels.get() + 16, decoded->Pixels.get()));
    // The file's last four bytes are 13, 14, 15, 16 in blue, green, red order. They come out as
    // red 15, green 14, blue 13, and alpha is 255 whatever the fourth byte says.
    EXPECT_EQ(PixelAt(image, 1, 1), (TRgba{15, 14, 13, 255}));
}

// One decode feeds the textures of two contexts; the picture stays with its owner.
TEST_F(VindralBmpTest, OneDecodedPictureMakesTexturesInTwoContexts) {
    BmpLayout bmp = TwoPixelBmp32();
    bmp.height = 2;
    bmp.pixels.insert(bmp.pixels.end(), {9, 10, 11, 12, 13, 14, 15, 16});
    const std::optional<TDecodedImage> decoded = DecodeBmp(MakeBmp(bmp));
    ASSERT_TRUE(decoded);
    // Copied before any upload, so the comparison near the end can show that making textures left
    // the decoded picture untouched.
    const std::vector<std::uint8_t> expected(decoded->Pixels.get(), decoded->Pixels.get() + 16);

    // Starting from a loaded 4 x 4 picture shows that CreateTexture with a picture replaces the
    // old size and drops the old pixels.
    ASSERT_TRUE(image.LoadFile(Write("old.bmp", SolidImage(".bmp", 4, 1, 2, 3))));
    image.CreateTexture(*decoded);
    EXPECT_EQ(image.Pixels, nullptr) << "the object keeps no copy";
    EXPECT_EQ(image.Width, 2);
    EXPECT_EQ(image.Height, 2);
    EXPECT_EQ(TextureLevel0(2, 2), expected);
    const GLuint firstName = image.TextureName;
    {
        TestGLContext other;  // current from here on
        // Declared after its context, so it is destroyed first, while that context still exists.
        TVindralBmp second;
        second.SetWrap(GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);
        second.CreateTexture(*decoded);
        ASSERT_NE(second.TextureName, 0u);
        EXPECT_EQ(TextureLevel0(2, 2), expected);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    // The first context has to be current again before its texture is queried, and also when the
    // fixture's image is freed.
    gl.MakeCurrent();
    EXPECT_TRUE(glIsTexture(firstName));
    image.Bind();
    EXPECT_EQ(TextureLevel0(2, 2), expected);
    EXPECT_EQ(std::vector<std::uint8_t>(decoded->Pixels.get(), decoded->Pixels.get() + 16),
              expected);

    // Dereferencing the temporary optional yields an rvalue, so the image can take over the
    // pixels, and this time it does hold them.
    image.Assign(*DecodeBmp(MakeBmp(bmp)));
    EXPECT_EQ(image.BitsPerPixel, 32);
    ASSERT_NE(image.Pixels, nullptr);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), image.Pixels.get()));
}

}  // namespace

namespace {

// Every level of the bound texture, as far as it has levels.
std::vector<std::vector<std::uint8_t>> TextureLevels() {
    std::vector<std::vector<std::uint8_t>> levels;
    // A missing level reports size 0, which ends the loop: a 4 x 4 chain gives levels of 4, 2 and
    // 1 and stops at level 3.
    for (GLint level = 0;; ++level) {
        GLint width = 0;
        GLint height = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &height);
        if (width == 0 || height == 0) {
            return levels;
        }
        std::vector<std::uint8_t> pixels(std::size_t(width) * std::size_t(height) * 4);
        glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        levels.push_back(std::move(pixels));
    }
}

// A picture whose every level has detail of its own: neighbours differ in every channel.
TDecodedImage Pattern(int width, int height) {
    TDecodedImage image;
    image.Width = width;
    image.Height = height;
    image.Pixels = std::make_unique<std::uint8_t[]>(std::size_t(image.PixelBytes()));
    for (std::int64_t i = 0; i < image.PixelBytes(); ++i) {
        // The squared pixel index makes the step between neighbours change along the picture. Byte
        // 5, in pixel 1, is 5 * 37 + 11 = 196; byte 7 is 270, which wraps to 19.
        image.Pixels[std::size_t(i)] = std::uint8_t((i * 37 + (i / 4) * (i / 4) * 11) % 251);
    }
    return image;
}

}  // namespace

// The base level now and the rest later end up as the one mipmap build: the same base level
// from the start (all that GL_LINEAR samples), the same levels once they are added. Sides the
// builder rescales get the whole build at once.
TEST_F(VindralBmpTest, BaseLevelFirstEndsAsTheWholeMipmapBuild) {
    const struct {
        int width;
        int height;
        bool later;  // the levels above the base come later
    } cases[] = {{.width = 64, .height = 64, .later = true},
                 {.width = 128, .height = 16, .later = true},
                 {.width = 1, .height = 8, .later = true},
                 {.width = 1, .height = 1, .later = true},
                 {.width = 48, .height = 20, .later = false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        const TDecodedImage picture = Pattern(c.width, c.height);
        TVindralBmp whole;
        whole.CreateTexture(picture);
        whole.Bind();
        // The chain built in one go is the reference for the split build below.
        const auto expected = TextureLevels();
        ASSERT_GE(expected.size(), 1u);

        TVindralBmp split;
        // The result says whether levels are still to come. It is true even for 1 x 1, whose chain
        // is complete with its base.
        EXPECT_EQ(split.CreateBaseLevel(picture), c.later);
        split.Bind();
        const auto first = TextureLevels();
        ASSERT_GE(first.size(), 1u);
        EXPECT_EQ(first[0], expected[0]);
        EXPECT_EQ(first.size(), c.later ? 1u : expected.size());
        // For 48 x 20 the chain is already complete, and this call must leave it as it was.
        split.BuildMipmaps(picture);
        // Bound again because BuildMipmaps is not relied on to leave this texture bound.
        split.Bind();
        EXPECT_EQ(TextureLevels(), expected);
        GLint minFilter = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
        EXPECT_EQ(minFilter, GL_LINEAR);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

// The levels are added between frames: the bindings a frame left stay as they were.
TEST_F(VindralBmpTest, AddingTheLevelsKeepsTheBoundTexture) {
    const TDecodedImage picture = Pattern(32, 32);
    ASSERT_TRUE(image.CreateBaseLevel(picture));
    TVindralBmp other;
    other.CreateTexture(Pattern(4, 4));
    other.Bind();
    // Has to add levels to one texture while another is bound, and leave that other one bound
    // afterwards.
    image.BuildMipmaps(picture);
    EXPECT_EQ(GLuint(Integer(GL_TEXTURE_BINDING_2D)), other.TextureName);
}
