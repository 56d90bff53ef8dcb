#include "scene/MyFont.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QRawFont>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "camera/Camera.h"
#include "platform/MessageBox.h"
#include "scene/GlyphMesh.h"

namespace {

// Lists are reserved for all 256 codes; the last one stays empty.
constexpr int kListCount = 256;
constexpr int kGlyphCount = 255;
// Beyond this a QFont pixel size makes no sense.
constexpr double kMaxPixelSize = 100000;

// How far a flattened curve may stray from the true outline, in ems: a label filling a whole
// view still shows no facets.
constexpr double kCurveTolerance = 0.0005;

// Each face name the program asks for, with the installed families that stand in for it.
struct TFaceEntry {
    const char* face;
    std::vector<const char*> families;
    bool italic;          // the face is an italic one
    bool anyItalicSerif;  // when none of the families is installed, any italic serif will do
};

const std::vector<TFaceEntry>& FaceTable() {
    static const std::vector<TFaceEntry> table{
        {"Times New Roman", {"Liberation Serif"}, false, false},
        {"Lucida Handwriting Kursiv", {"Z003", "TeX Gyre Chorus"}, true, true},
    };
    return table;
}

// Windows-1252 where it differs from Latin-1 (0x80-0x9F); 0 marks a code without a character.
constexpr char16_t kCodes80To9F[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// A bar across the glyph's advance, centred at height y, turning like the glyph's own outer
// contours so that the nonzero rule joins it to the glyph instead of cutting it out.
void AddBar(std::vector<TContour>& contours, double advance, double y, double thickness) {
    const double half = thickness / 2;
    TContour bar{{0, y - half}, {advance, y - half}, {advance, y + half}, {0, y + half}};
    if (SignedArea(contours) < 0) {
        std::reverse(bar.begin(), bar.end());
    }
    contours.push_back(std::move(bar));
}

TGlyphMetricsFloat MetricsOf(const std::vector<TContour>& contours, double advance) {
    TGlyphMetricsFloat metrics{0, 0, 0, 0, GLfloat(advance), 0};
    if (contours.empty()) {
        return metrics;
    }
    double left = contours.front().front().x();
    double right = left;
    double bottom = contours.front().front().y();
    double top = bottom;
    for (const TContour& contour : contours) {
        for (QPointF p : contour) {
            left = std::min(left, p.x());
            right = std::max(right, p.x());
            bottom = std::min(bottom, p.y());
            top = std::max(top, p.y());
        }
    }
    metrics.BlackBoxX = GLfloat(right - left);
    metrics.BlackBoxY = GLfloat(top - bottom);
    metrics.GlyphOriginX = GLfloat(left);
    metrics.GlyphOriginY = GLfloat(top);
    return metrics;
}

// One glyph in ems, y up, ready to be compiled.
struct TGlyph {
    TGlyphMesh mesh;
    double advance = 0;
    TGlyphMetricsFloat metrics{};
    bool hasOutline = false;
};

}  // namespace

// A font's outlines taken unhinted at one design unit a pixel, scaled to one em = 1.0.
class TOutlineSource {
  public:
    explicit TOutlineSource(const QFont& font)
        : raw_(QRawFont::fromFont(font)),
          underline_(font.underline()),
          strikeOut_(font.strikeOut()) {
        if (raw_.isValid() && raw_.unitsPerEm() > 0) {
            raw_.setPixelSize(raw_.unitsPerEm());
            em_ = raw_.unitsPerEm();
        }
    }

    bool IsValid() const { return em_ > 0; }

    TGlyph GlyphOf(QChar character) const {
        TGlyph glyph;
        if (character.category() == QChar::Other_Control) {
            return glyph;  // nothing to draw, no advance
        }
        const QList<quint32> indexes = raw_.glyphIndexesForString(QString(character));
        const quint32 index = indexes.isEmpty() ? 0 : indexes.first();
        const QTransform toEm(1 / em_, 0, 0, -1 / em_, 0, 0);
        std::vector<TContour> contours =
            FlattenOutline(toEm.map(raw_.pathForGlyph(index)), kCurveTolerance);
        glyph.hasOutline = !contours.empty();
        const QList<QPointF> advances =
            raw_.advancesForGlyphIndexes(QList<quint32>{index}, QRawFont::UseDesignMetrics);
        glyph.advance = advances.isEmpty() ? 0 : advances.first().x() / em_;
        const double thickness = raw_.lineThickness() / em_;
        if (underline_) {
            AddBar(contours, glyph.advance, -raw_.underlinePosition() / em_, thickness);
        }
        if (strikeOut_) {
            AddBar(contours, glyph.advance, raw_.xHeight() / em_ / 2, thickness);
        }
        glyph.metrics = MetricsOf(contours, glyph.advance);
        glyph.mesh = TessellateOutline(contours);
        return glyph;
    }

    // The height of the character cell, ascent plus descent, in ems.
    double CellHeight() const { return IsValid() ? (raw_.ascent() + raw_.descent()) / em_ : 0; }

  private:
    QRawFont raw_;
    double em_ = 0;
    bool underline_;
    bool strikeOut_;
};

namespace {

void CompileGlyph(GLuint list, const TGlyph& glyph, double depth) {
    glNewList(list, GL_COMPILE);
    DrawGlyphBody(glyph.mesh, depth);
    if (glyph.advance != 0) {
        glTranslated(glyph.advance, 0, 0);
    }
    glEndList();
}

void ShowBuildFailure(const QString& face) {
    ShowMessageBox(TMyFont::tr("Fehler"),
                   TMyFont::tr("Konnte Font %1 nicht installieren!").arg(face));
}

}  // namespace

TFaceChoice ChooseFace(const QString& face, const std::function<bool(const QString&)>& isInstalled,
                       const QString& italicSerif) {
    for (const TFaceEntry& entry : FaceTable()) {
        if (face.compare(QLatin1String(entry.face), Qt::CaseInsensitive) != 0) {
            continue;
        }
        for (const char* family : entry.families) {
            if (isInstalled(family)) {
                return {family, entry.italic};
            }
        }
        return {entry.anyItalicSerif ? italicSerif : QString(), entry.italic};
    }
    return {isInstalled(face) ? face : QString(), false};
}

bool AnyFontInstalled() {
    // Qt names its generic families whether or not a font stands behind them.
    const QStringList generic{"Serif", "Sans Serif", "Monospace"};
    const QStringList families = QFontDatabase::families();
    return std::any_of(families.begin(), families.end(),
                       [&generic](const QString& family) { return !generic.contains(family); });
}

TFaceChoice ResolveFace(const QString& face) {
    // Qt names a family found at several foundries "Family [foundry]".
    QStringList installed;
    for (const QString& family : QFontDatabase::families()) {
        installed << family.section(" [", 0, 0);
    }
    const auto isInstalled = [&installed](const QString& family) {
        return installed.contains(family, Qt::CaseInsensitive);
    };
    TFaceChoice listed = ChooseFace(face, isInstalled, QString());
    if (!listed.family.isEmpty()) {
        return listed;
    }
    // Asked only when needed: the question opens a font file.
    QFont serif("serif");
    serif.setStyleHint(QFont::Serif);
    serif.setItalic(true);
    const QString italicSerif = QFontInfo(serif).family();
    return ChooseFace(face, isInstalled, isInstalled(italicSerif) ? italicSerif : QString());
}

QChar CharacterOfCode(unsigned char code) {
    if (code >= 0x80 && code <= 0x9F && kCodes80To9F[code - 0x80] != 0) {
        return QChar(kCodes80To9F[code - 0x80]);
    }
    return QChar(char16_t(code));
}

QByteArray CodesOfText(const QString& text) {
    QByteArray codes;
    for (const QChar character : text) {
        char code = character.unicode() < 0x80 ? char(character.unicode()) : '?';
        for (int c = 0x80; code == '?' && c < 256; ++c) {
            if (CharacterOfCode(static_cast<unsigned char>(c)) == character) {
                code = static_cast<char>(c);
            }
        }
        codes += code;
    }
    return codes;
}

TMyFont::TMyFont(QObject* owner) : QObject(owner) {}

TMyFont::~TMyFont() {
    enabled_ = true;
    FreeLists();
    enabled_ = false;
}

void TMyFont::SetDefaults() {
    fontSize_ = 36;
    fontThickness_ = 1;
    fontWidth_ = 10;
    fontItalic_ = 0;
    fontUnderline_ = 0;
    fontStrikeout_ = 0;
    fontWeight_ = 400;
    color_ = {0, 0, 0, 1};
}

void TMyFont::BuildFont(const QString& face, TDeviceContext dc) {
    BuildFont(face, dc, nullptr);
}

void TMyFont::BuildFont(const QString& face, TDeviceContext dc, const char* firstCodes) {
    if (!enabled_) {
        return;
    }
    if (font_ != nullptr) {
        FreeLists();
    }
    listBase_ = glGenLists(kListCount);

    const TFaceChoice choice = ResolveFace(face);
    font_ = std::make_unique<QFont>(choice.family.isEmpty() ? face : choice.family);
    font_->setStyleStrategy(QFont::StyleStrategy(QFont::ForceOutline | QFont::NoFontMerging));
    font_->setHintingPreference(QFont::PreferNoHinting);
    font_->setWeight(fontWeight_ == 700 ? QFont::Bold : QFont::Normal);
    font_->setItalic(fontItalic_ == 1 || choice.italic);
    font_->setUnderline(fontUnderline_ == 1);
    font_->setStrikeOut(fontStrikeout_ == 1);

    glEnable(GL_POINT_SMOOTH);
    if (choice.family.isEmpty() || listBase_ == 0 || !BuildGlyphLists(dc, firstCodes)) {
        ShowBuildFailure(face);
    }
}

void TMyFont::FreeLists() {
    if (!enabled_) {
        return;
    }
    if (listBase_ != 0) {
        glDeleteLists(listBase_, kListCount);
    }
    listBase_ = 0;
    font_.reset();
    glyphMetrics_ = {};
    source_.reset();
    built_ = {};
}

void TMyFont::DrawText(const char* text, const TVector3& position, TCamera** cameraRef,
                       double size) {
    if (!enabled_ || text == nullptr) {
        return;
    }
    if (!glIsList(listBase_)) {
        return;
    }
    const TCamera* camera = cameraRef != nullptr ? *cameraRef : nullptr;
    if (camera == nullptr) {
        return;  // the view's camera was never made
    }
    BuildGlyphsOf(text);
    glPushMatrix();
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glListBase(listBase_);
    camera->ApplyView();
    glTranslated(position.x, position.y, position.z);
    camera->ApplyInverseRotation();
    glColor4fv(color_.data());
    const double scale = fontSize_ / 10.0 * size;
    glScaled(scale, scale, scale);
    glCallLists(GLsizei(std::strlen(text)), GL_UNSIGNED_BYTE, text);
    // Mesa (22.3) loses glPopAttrib's restore of the colour when a matrix call followed
    // glColor and nothing was drawn since (an empty or all-blank text); a read settles it.
    GLfloat settled[4];
    glGetFloatv(GL_CURRENT_COLOR, settled);
    glPopAttrib();
    // Mesa also leaves colour tracking stuck on the label's colour after glPopAttrib, so the
    // next frame's objects would take it; switching tracking on anew lets it follow again.
    if (glIsEnabled(GL_COLOR_MATERIAL)) {
        glDisable(GL_COLOR_MATERIAL);
        glEnable(GL_COLOR_MATERIAL);
    }
    glPopMatrix();
}

bool TMyFont::BuildGlyphLists(TDeviceContext dc, const char* firstCodes) {
    source_ = std::make_unique<TOutlineSource>(*font_);
    if (!source_->IsValid()) {
        source_.reset();
        return false;
    }
    SetCellHeight(source_->CellHeight(), dc);
    std::array<bool, kGlyphCount> now{};
    for (const char* c = firstCodes; c != nullptr && *c != '\0'; ++c) {
        const auto code = static_cast<unsigned char>(*c);
        if (code < kGlyphCount) {
            now[code] = true;
        }
    }
    if (firstCodes == nullptr) {
        now.fill(true);
    }
    std::vector<std::pair<int, TGlyph>> glyphs;
    bool anyOutline = false;
    const auto take = [&](int code) {
        glyphs.emplace_back(code, source_->GlyphOf(CharacterOfCode(code)));
        anyOutline = anyOutline || glyphs.back().second.hasOutline;
    };
    for (int code = 0; code < kGlyphCount; ++code) {
        if (now[code]) {
            take(code);
        }
    }
    if (!anyOutline) {
        // Whether the font has outlines at all is for every glyph to say.
        for (int code = 0; code < kGlyphCount; ++code) {
            if (!now[code]) {
                take(code);
            }
        }
    }
    if (!anyOutline) {
        source_.reset();
        return false;
    }
    const double depth = GLfloat(fontThickness_) / 10.0f;
    for (const auto& [code, glyph] : glyphs) {
        CompileGlyph(listBase_ + code, glyph, depth);
        glyphMetrics_[code] = glyph.metrics;
        built_[code] = true;
    }
    if (!GlyphsPending()) {
        source_.reset();
    }
    return true;
}

bool TMyFont::GlyphsPending() const {
    return source_ != nullptr && std::find(built_.begin(), built_.begin() + kGlyphCount, false) !=
                                     built_.begin() + kGlyphCount;
}

void TMyFont::BuildPendingGlyph() {
    const auto next = std::find(built_.begin(), built_.begin() + kGlyphCount, false);
    BuildGlyph(int(next - built_.begin()));
}

void TMyFont::BuildGlyphsOf(const char* text) {
    for (const char* c = text; source_ != nullptr && *c != '\0'; ++c) {
        BuildGlyph(static_cast<unsigned char>(*c));
    }
}

// Fills the list of one code that waits for its glyph; the last one frees the source.
void TMyFont::BuildGlyph(int code) {
    if (source_ == nullptr || code >= kGlyphCount || built_[code]) {
        return;
    }
    GLint compiling = 0;
    glGetIntegerv(GL_LIST_INDEX, &compiling);
    if (compiling != 0) {
        return;  // lists cannot be made while one is being compiled
    }
    const TGlyph glyph = source_->GlyphOf(CharacterOfCode(static_cast<unsigned char>(code)));
    CompileGlyph(listBase_ + code, glyph, GLfloat(fontThickness_) / 10.0f);
    glyphMetrics_[code] = glyph.metrics;
    built_[code] = true;
    if (!GlyphsPending()) {
        source_.reset();
    }
}

// FontSize points on the view's screen, asked for as the height of the character cell.
void TMyFont::SetCellHeight(double cellHeightInEms, TDeviceContext dc) {
    const double cellPixels = std::round(fontSize_ * SurfaceDotsPerInch(dc) / 72.0);
    const double emPixels = std::round(cellPixels / cellHeightInEms);
    if (emPixels >= 1 && emPixels <= kMaxPixelSize) {
        font_->setPixelSize(int(emPixels));
    }
}
