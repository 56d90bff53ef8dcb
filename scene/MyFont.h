#pragma once

#include <GL/gl.h>

#include <QByteArray>
#include <QFont>
#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <memory>

#include "camera/Util.h"
#include "platform/GLPlatform.h"

class TCamera;
class TOutlineSource;

// Per-glyph metrics in ems: black-box width and height, origin of the black box (its upper
// left corner) and the advance.
struct TGlyphMetricsFloat {
    GLfloat BlackBoxX;
    GLfloat BlackBoxY;
    GLfloat GlyphOriginX;
    GLfloat GlyphOriginY;
    GLfloat CellIncX;
    GLfloat CellIncY;
};

// Three-dimensional text: one display list per byte code draws that character's glyph as an
// extruded body and moves on by its advance. The lists belong to the context current at
// BuildFont; every call needs that context current.
// Every property has a getter named like the property and a setter "Set" + that name.
class TMyFont : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(int FontSize READ FontSize WRITE SetFontSize)
    Q_PROPERTY(int FontThickness READ FontThickness WRITE SetFontThickness)
    Q_PROPERTY(int FontWidth READ FontWidth WRITE SetFontWidth)
    Q_PROPERTY(int FontItalic READ FontItalic WRITE SetFontItalic)
    Q_PROPERTY(int FontUnderline READ FontUnderline WRITE SetFontUnderline)
    Q_PROPERTY(int FontStrikeout READ FontStrikeout WRITE SetFontStrikeout)
    Q_PROPERTY(int FontWeight READ FontWeight WRITE SetFontWeight)

  public:
    // Every field starts at zero, false or null; the owner gives the defaults.
    explicit TMyFont(QObject* owner);
    // Frees the lists whatever Enabled says.
    ~TMyFont() override;

    // The defaults of every property but Enabled, and black.
    void SetDefaults();
    // Builds the glyph lists of the face in the current context. When the face has no outlines
    // to offer, the lists stay reserved but empty and a message box says so.
    void BuildFont(const QString& face, TDeviceContext dc);
    // The same, but only the glyphs of these codes are built now; the others stay pending
    // until BuildPendingGlyph or a text that uses them is drawn (DrawText builds what its text
    // needs first, so every label looks the same either way). Should none of these glyphs have
    // an outline, the whole font is built at once to tell whether it has any.
    void BuildFont(const QString& face, TDeviceContext dc, const char* firstCodes);
    bool GlyphsPending() const;
    // Builds one pending glyph; needs the context the lists belong to current.
    void BuildPendingGlyph();
    void FreeLists();
    // Draws the label with its baseline starting at position, facing the viewer of the camera
    // that cameraRef points to. text is a zero-terminated string of Windows-1252 bytes. `size`
    // scales the font's size.
    void DrawText(const char* text, const TVector3& position, TCamera** cameraRef,
                  double size = 1.0);

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool on) { enabled_ = on; }
    int FontSize() const { return fontSize_; }
    void SetFontSize(int value) { fontSize_ = value; }
    int FontThickness() const { return fontThickness_; }
    void SetFontThickness(int value) { fontThickness_ = value; }
    // Kept for the owner; neither building nor drawing uses it.
    int FontWidth() const { return fontWidth_; }
    void SetFontWidth(int value) { fontWidth_ = value; }
    int FontItalic() const { return fontItalic_; }
    void SetFontItalic(int value) { fontItalic_ = value; }
    int FontUnderline() const { return fontUnderline_; }
    void SetFontUnderline(int value) { fontUnderline_ = value; }
    int FontStrikeout() const { return fontStrikeout_; }
    void SetFontStrikeout(int value) { fontStrikeout_ = value; }
    int FontWeight() const { return fontWeight_; }
    void SetFontWeight(int value) { fontWeight_ = value; }
    // The font made by BuildFont; null before it and after FreeLists.
    const QFont* Font() const { return font_.get(); }
    const TColor4& Color() const { return color_; }
    void SetColor(const TColor4& color) { color_ = color; }

    // The first of the 256 lists, 0 when none are reserved.
    GLuint ListBase() const { return listBase_; }
    const TGlyphMetricsFloat& GlyphMetrics(unsigned char code) const { return glyphMetrics_[code]; }

  private:
    bool BuildGlyphLists(TDeviceContext dc, const char* firstCodes);
    void BuildGlyphsOf(const char* text);
    void BuildGlyph(int code);
    void SetCellHeight(double cellHeightInEms, TDeviceContext dc);

    std::unique_ptr<QFont> font_;
    GLuint listBase_ = 0;
    int fontSize_ = 0;
    int fontThickness_ = 0;
    int fontWidth_ = 0;
    int fontItalic_ = 0;
    int fontUnderline_ = 0;
    int fontStrikeout_ = 0;
    int fontWeight_ = 0;
    std::array<TGlyphMetricsFloat, 256> glyphMetrics_{};
    bool enabled_ = false;
    TColor4 color_{};
    // Where the pending glyphs come from, and which lists are filled; null when none wait.
    std::unique_ptr<TOutlineSource> source_;
    std::array<bool, 256> built_{};
};

// The installed family that stands in for a face name, and whether it must be taken italic.
struct TFaceChoice {
    QString family;  // empty when no installed family can stand in
    bool italic = false;
};

// The face table: each known face name with the installed families that stand in for it, in
// order of preference. Any other name stands for itself. isInstalled tells whether a family is
// installed; italicSerif is the family to fall back on where any italic serif will do.
TFaceChoice ChooseFace(const QString& face, const std::function<bool(const QString&)>& isInstalled,
                       const QString& italicSerif);

// False when the system has no font at all to take outlines from.
bool AnyFontInstalled();

// ChooseFace with the installed fonts.
TFaceChoice ResolveFace(const QString& face);

// The character that a byte code stands for in Windows-1252; the five codes that have none
// stand for the control character of the same number.
QChar CharacterOfCode(unsigned char code);
// The byte codes of a text, the other way round; "?" for a character without a code.
QByteArray CodesOfText(const QString& text);
