#pragma once

#include <QColor>
#include <QString>

#include <optional>

// What the views show behind the scene.
struct TBackground {
    enum class TKind { Sky, Plain, Gradient };
    TKind kind = TKind::Sky;
    // The plain background's colour: dark grey unless the user chose one.
    QColor colour = QColor(0x33, 0x33, 0x33);
    bool operator==(const TBackground&) const = default;
};

// Which button turns and which moves: the designed one (left moves, right turns) or the one
// of other viewers (left turns, right or middle moves).
enum class TMouseMapping { Twincam, Viewer };

// The standard views: the side of the shown model both cameras look at, in the frame the model
// is drawn in (its up axis turned up): front looks at +Z, right at +X, top at +Y.
enum class TViewSide { Front, Back, Right, Left, Top, Bottom };

// What the user chose that outlives the program.
struct TViewSettings {
    TMouseMapping mouse = TMouseMapping::Twincam;
    TBackground background;
    bool helpFolded = false;
    bool operator==(const TViewSettings&) const = default;
};

// "sky", "gradient" or "#rrggbb"; nothing for anything else.
std::optional<TBackground> ParseBackground(const QString& text);
QString BackgroundName(const TBackground& background);
std::optional<TMouseMapping> ParseMouseMapping(const QString& text);
QString MouseMappingName(TMouseMapping mapping);
// "front", "back", "left", "right", "top", "bottom".
std::optional<TViewSide> ParseViewSide(const QString& text);
// The side across the model.
TViewSide OppositeSide(TViewSide side);

// The settings file in the user's configuration folder ($XDG_CONFIG_HOME/twincam/twincam.conf),
// looked up anew each time: a test or a run with a folder of its own reads and writes there.
QString ViewSettingsPath();
// What was remembered; defaults for whatever is missing or unreadable.
TViewSettings LoadViewSettings();
void SaveViewSettings(const TViewSettings& settings);
