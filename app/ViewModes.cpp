/*
 * Turns the choices about the views into text and back, and keeps them in an INI file between
 * runs. The parsers compare whole words, case and all, and answer nothing for text they do not
 * know, so the caller decides what holds then. Loading starts from the defaults and lets each
 * readable key replace its own part, so a damaged value costs no more than that one setting.
 * Saving writes the kind of background and its colour under separate keys.
 */
#include "app/ViewModes.h"

#include <QDir>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<TViewSide, const char*>, 6> kSideNames{{
    {TViewSide::Front, "front"},
    {TViewSide::Back, "back"},
    {TViewSide::Right, "right"},
    {TViewSide::Left, "left"},
    {TViewSide::Top, "top"},
    {TViewSide::Bottom, "bottom"},
}};

}  // namespace

// For sky and gradient the colour stays at its default, so a caller that holds a chosen colour
// must take over the kind alone.
std::optional<TBackground> ParseBackground(const QString& text) {
    TBackground background;
    if (text == "sky") {
        return background;
    }
    if (text == "gradient") {
        background.kind = TBackground::TKind::Gradient;
        return background;
    }
    // QColor would take colour names and #rgb too; the option promises #rrggbb alone.
    static const QRegularExpression kHex("^#[0-9A-Fa-f]{6}$");
    if (!kHex.match(text).hasMatch()) {
        return std::nullopt;
    }
    background.kind = TBackground::TKind::Plain;
    background.colour = QColor(text);
    return background;
}

// Plain gives the colour itself, "#333333" for the default one, which ParseBackground reads back
// as plain.
QString BackgroundName(const TBackground& background) {
    switch (background.kind) {
        case TBackground::TKind::Plain:
            return background.colour.name(QColor::HexRgb);
        case TBackground::TKind::Gradient:
            return "gradient";
        case TBackground::TKind::Sky:
            break;
    }
    return "sky";
}

std::optional<TMouseMapping> ParseMouseMapping(const QString& text) {
    if (text == "twincam") {
        return TMouseMapping::Twincam;
    }
    if (text == "viewer") {
        return TMouseMapping::Viewer;
    }
    return std::nullopt;
}

QString MouseMappingName(TMouseMapping mapping) {
    return mapping == TMouseMapping::Viewer ? "viewer" : "twincam";
}

std::optional<TViewSide> ParseViewSide(const QString& text) {
    for (const auto& [side, name] : kSideNames) {
        if (text == QLatin1String(name)) {
            return side;
        }
    }
    return std::nullopt;
}

// Bottom leaves the switch for the last return, so every path gives a side.
TViewSide OppositeSide(TViewSide side) {
    switch (side) {
        case TViewSide::Front:
            return TViewSide::Back;
        case TViewSide::Back:
            return TViewSide::Front;
        case TViewSide::Right:
            return TViewSide::Left;
        case TViewSide::Left:
            return TViewSide::Right;
        case TViewSide::Top:
            return TViewSide::Bottom;
        case TViewSide::Bottom:
            break;
    }
    return TViewSide::Top;
}

// The generic folder carries no application name, so the twincam folder is spelled out here.
QString ViewSettingsPath() {
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(config).filePath("twincam/twincam.conf");
}

TViewSettings LoadViewSettings() {
    // A file of a fixed name, not QSettings' own lookup, which keeps the first folder it found
    // for the rest of the process.
    const QSettings file(ViewSettingsPath(), QSettings::IniFormat);
    TViewSettings settings;
    if (const auto mouse = ParseMouseMapping(file.value("view/mouse").toString())) {
        settings.mouse = *mouse;
    }
    const QString kind = file.value("view/background").toString();
    // ParseBackground has no word for this: it knows a plain background by its colour, which
    // stands under a key of its own.
    if (kind == "plain") {
        settings.background.kind = TBackground::TKind::Plain;
    } else if (const auto background = ParseBackground(kind)) {
        settings.background.kind = background->kind;
    }
    // Without its '#', which would start a comment in the file.
    if (const auto plain = ParseBackground("#" + file.value("view/colour").toString())) {
        // 333333 in the file is parsed as "#333333"; a missing key leaves a lone "#", which fails
        // the pattern, and the default colour stays.
        settings.background.colour = plain->colour;
    }
    settings.helpFolded = file.value("view/help-folded", false).toBool();
    return settings;
}

void SaveViewSettings(const TViewSettings& settings) {
    QSettings file(ViewSettingsPath(), QSettings::IniFormat);
    file.setValue("view/mouse", MouseMappingName(settings.mouse));
    const TBackground& background = settings.background;
    // BackgroundName would give the colour here, not a word for the kind.
    file.setValue("view/background", background.kind == TBackground::TKind::Plain
                                         ? QString("plain")
                                         : BackgroundName(background));
    // The colour B comes back to, once round.
    file.setValue("view/colour", background.colour.name(QColor::HexRgb).mid(1));
    file.setValue("view/help-folded", settings.helpFolded);
    file.sync();
}
