/*
 * Turns the argument list into one TCommandLine: the options are declared, the list is parsed,
 * then the values are checked in turn and copied into the result. The first problem ends the work,
 * as a refusal fills in the exit flag, the usage exit code and a one-line error; help, version and
 * the format list set the exit flag with a text for standard output and leave the code at 0. The
 * camera options come last because they can only be judged together, with start values standing in
 * for those not given.
 */
#include "app/CommandLine.h"

#include <QCommandLineParser>

#include <limits>
#include <string>

#include <optional>
#include <utility>

#include "app/PictureOutput.h"
#include "model/ModelImport.h"

namespace {

// Exit code of a command line the program does not understand, as shells expect.
constexpr int kUsageError = 2;

// A picture larger than this on a side would not fit in memory at ease (16384 x 16384 x 4 bytes
// is a gigabyte).
constexpr int kMaxPictureSide = 16384;

// The split is at a lower-case x only: "800x600" gives 800 and 600, while "800X600" stays one part
// and "1x2x3" makes three, and both of these yield nothing.
std::optional<QSize> ParseSize(const QString& text) {
    const QStringList parts = text.split('x');
    if (parts.size() != 2) {
        return std::nullopt;
    }
    bool widthOk = false;
    bool heightOk = false;
    // toInt clears its flag for text that is no whole number and for one too large for int, so
    // "99999999999x10" is refused instead of wrapping into the allowed range.
    const int width = parts[0].toInt(&widthOk);
    const int height = parts[1].toInt(&heightOk);
    if (!widthOk || !heightOk || width < 1 || height < 1 || width > kMaxPictureSide ||
        height > kMaxPictureSide) {
        return std::nullopt;
    }
    return QSize(width, height);
}

}  // namespace

TCommandLine ParseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Shows one OpenGL scene in two views and steers a free camera through it.");
    const QCommandLineOption help({"h", "help"}, "Shows this help and exits.");
    const QCommandLineOption version({"v", "version"}, "Shows the version and exits.");
    const QCommandLineOption skyBox(
        "skybox",
        "Takes the sky box (S-BK.jpg ... S-RT.jpg, or .bmp) from <folder> instead of the working "
        "directory or the program's own data folder.",
        "folder");
    // The default "de" makes value() return a known language when the option is absent, so the
    // check further down needs no isSet.
    const QCommandLineOption language("language",
                                      "The language of the window and the dialogs: de "
                                      "(German, the default) or en (English).",
                                      "de|en", "de");
    // Named as other viewers name them, so that users can carry a view over.
    const QCommandLineOption position(
        "camera-position", "Places both cameras' eye at X,Y,Z (scene units, '.' as decimal point).",
        "X,Y,Z");
    const QCommandLineOption focalPoint(
        "camera-focal-point", "Makes X,Y,Z the point both cameras look at and turn about.",
        "X,Y,Z");
    const QCommandLineOption viewUp("camera-view-up",
                                    "The direction that shows upward in both views.", "X,Y,Z");
    const QCommandLineOption keepUnits(
        "keep-units",
        "Shows the model in its file's own coordinates instead of fitting it into the wire cube.");
    const QCommandLineOption up(
        "up",
        "Turns the model so that this axis of its file shows up (key V turns it further). "
        "Without it: the file's own convention where it states one (glTF: +Y), else +Y.",
        "+X|-X|+Y|-Y|+Z|-Z");
    const QCommandLineOption output(
        "output",
        "Writes one frame of both views side by side to <file> and exits, without showing a "
        "window (no display needed). The suffix names the picture's type: png, jpg, bmp ...",
        "file");
    const QCommandLineOption size("size", "With --output: the picture's size in pixels.", "WxH");
    const QCommandLineOption verbose(
        "verbose",
        "When a model cannot be opened, adds the import library's own words (in English) to the "
        "line on standard error.");
    const QCommandLineOption modelOnly(
        "model-only",
        "Hides the scene's own objects (cube, axes, cross, labels) while a model shows (key H).");
    const QCommandLineOption background(
        "background",
        "What the views show behind the scene: the sky box, a plain colour #rrggbb or a soft "
        "gradient (key B). Remembered for the next start.",
        "sky|#rrggbb|gradient");
    const QCommandLineOption ortho("ortho", "Starts with an orthographic projection (key 5).");
    const QCommandLineOption view(
        "view",
        "Both cameras look at this side of the model once it is in; R returns there. The "
        "--camera-* options win over it.",
        "front|back|left|right|top|bottom");
    const QCommandLineOption mouse(
        "mouse",
        "viewer: the left button turns, the right or middle one moves, as in other viewers; "
        "twincam: the left button moves, the right one turns (the default). Remembered for the "
        "next start.",
        "twincam|viewer");
    const QCommandLineOption listFormats("list-formats",
                                         "Lists the model file types twincam reads and exits.");
    parser.addOptions({help, version, skyBox, language, position, focalPoint, viewUp, keepUnits, up,
                       verbose, modelOnly, background, ortho, view, mouse, listFormats, output,
                       size});
    parser.addPositionalArgument("FILE",
                                 "A 3D model to show in both views (glTF, OBJ, STL, PLY, "
                                 "OFF, 3DS, DAE, FBX and more; see --list-formats).",
                                 "[FILE]");
    // "-skybox" is the option skybox, not the letters s, k, y ...; -h and -v are names too.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);

    TCommandLine result;
    const QString program = "twincam";
    // The usage line names the program as users call it, not by the path it was started with.
    QString helpText = parser.helpText();
    // mid starts at the first line break, so just the parser's own usage line is replaced; the
    // description and the option list below it stay as the parser built them.
    helpText = "Usage: " + program + " [options] [FILE]" + helpText.mid(helpText.indexOf('\n'));
    // One line: the whole help would bury what was wrong.
    const auto refuse = [&](const QString& why) {
        // The result keeps whatever earlier checks have already stored, so a caller must look at
        // exit before it uses any other field.
        result.exit = true;
        result.exitCode = kUsageError;
        result.error = program + ": " + why + " See '" + program + " --help'.\n";
        return result;
    };
    // parse only reports a failure, where process would print the message and end the program
    // itself. This way the outcome travels back to the caller in the result.
    if (!parser.parse(arguments)) {
        return refuse(parser.errorText());
    }
    // These three answers come before the values are checked, so "--help --size=abc" still shows
    // the help. An unknown option has already been refused by then. Given together, help wins over
    // version, and version over the format list.
    if (parser.isSet(help)) {
        result.exit = true;
        result.output = helpText;
        return result;
    }
    if (parser.isSet(version)) {
        result.exit = true;
        result.output = program + " " + TWINCAM_VERSION + "\n";
        return result;
    }
    if (parser.isSet(listFormats)) {
        result.exit = true;
        for (const std::string& extension : ReadableModelExtensions()) {
            result.output += QString::fromStdString(extension) + "\n";
        }
        return result;
    }
    // Index 1 is the second file name, the first one too many, and so the one the message quotes.
    if (parser.positionalArguments().size() > 1) {
        return refuse("unexpected argument '" + parser.positionalArguments().at(1) +
                      "' (one model file at a time).");
    }
    if (!parser.positionalArguments().isEmpty()) {
        result.model = parser.positionalArguments().first();
    }
    result.keepUnits = parser.isSet(keepUnits);
    result.verbose = parser.isSet(verbose);
    if (parser.isSet(up)) {
        // The position in this list minus 3 is the axis number: "-Z" at 0 gives -3, "+X" at 4
        // gives 1, "+Y" at 5 gives 2. The empty string in the middle only holds the place of 0, so
        // reordering the list would change the meaning of the option.
        static const QStringList kAxes = {"-Z", "-Y", "-X", "", "+X", "+Y", "+Z"};
        QString axis = parser.value(up).trimmed().toUpper();
        // A bare letter means the positive direction: "y" has become "Y" above and is "+Y" after
        // this.
        if (axis.size() == 1) {
            axis.prepend('+');
        }
        // An empty value has to be caught before the search, or it would match the empty middle
        // entry and pass as 0, the file's own axis.
        const qsizetype at = axis.isEmpty() ? -1 : kAxes.indexOf(axis);
        if (at < 0) {
            return refuse("--up needs one of +X, -X, +Y, -Y, +Z, -Z, not '" + parser.value(up) +
                          "'.");
        }
        result.up = int(at) - 3;
    }
    result.modelOnly = parser.isSet(modelOnly);
    result.ortho = parser.isSet(ortho);
    if (parser.isSet(background)) {
        result.background = ParseBackground(parser.value(background));
        if (!result.background) {
            return refuse("--background needs sky, gradient or a colour #rrggbb, not '" +
                          parser.value(background) + "'.");
        }
    }
    if (parser.isSet(view)) {
        // A side given along with camera options is stored beside the placement; this function
        // does not settle which of the two wins, so the result can hold both.
        result.view = ParseViewSide(parser.value(view));
        if (!result.view) {
            return refuse("--view needs one of front, back, left, right, top, bottom, not '" +
                          parser.value(view) + "'.");
        }
    }
    if (parser.isSet(mouse)) {
        result.mouse = ParseMouseMapping(parser.value(mouse));
        if (!result.mouse) {
            return refuse("--mouse needs twincam or viewer, not '" + parser.value(mouse) + "'.");
        }
    }
    // value() is empty both without the option and for an empty name, so isSet is what tells
    // "--output=" from no picture wanted.
    result.picture = parser.value(output);
    if (parser.isSet(output) && result.picture.isEmpty()) {
        return refuse("--output needs the name of the picture to write.");
    }
    // The suffix is checked here, so a name without a writable picture type is refused before the
    // program opens or draws a thing.
    if (!result.picture.isEmpty() && PictureFormatOf(result.picture).isEmpty()) {
        return refuse("--output writes pictures whose name ends in ." +
                      PictureSuffixes().join(", .") + "; not '" + result.picture + "'.");
    }
    // This has to follow the reading of --output, since a size without a picture name is refused.
    if (parser.isSet(size)) {
        if (result.picture.isEmpty()) {
            return refuse("--size goes with --output.");
        }
        const std::optional<QSize> parsed = ParseSize(parser.value(size));
        if (!parsed) {
            return refuse("--size needs WIDTHxHEIGHT, each 1 to " +
                          QString::number(kMaxPictureSide) + " pixels, not '" + parser.value(size) +
                          "'.");
        }
        result.pictureSize = *parsed;
    }
    // The comparison is exact, so "DE" and an empty value are both refused.
    result.language = parser.value(language);
    if (result.language != "de" && result.language != "en") {
        return refuse("unknown language '" + result.language + "' (de or en).");
    }
    result.skyBox = parser.value(skyBox);

    // Each option given overwrites one vector of the start placement. With "--camera-position
    // 0,0,-10" alone, the point of rotation stays (0, 0, 0) and up stays (0, 1, 0).
    TCameraPlacement placement = StartPlacement();
    // Names are collected in the order of the loop below, not in the order typed. The list serves
    // the messages and also tells whether a camera option was given at all.
    QStringList given;
    for (const auto& [option, vector] :
         {std::pair{&position, &placement.eye}, std::pair{&focalPoint, &placement.pointOfRotation},
          std::pair{&viewUp, &placement.up}}) {
        const QString name = "--" + option->names().first();
        if (!parser.isSet(*option)) {
            continue;
        }
        const QString text = parser.value(*option);
        const std::optional<TVector3> parsed = ParseVector(text);
        if (!parsed) {
            // The second parse, with the far wider limit of double, finds out why the first one
            // failed. "1e39,0,0" is too large for a float but passes as double, so the message
            // adds the allowed range; "a,0,0" fails both times and gets no range.
            return refuse(
                name + " needs three numbers X,Y,Z" +
                (ParseVector(text, std::numeric_limits<double>::max())
                     ? QString(" between %1 and %2").arg(-kMaxVectorPart).arg(kMaxVectorPart)
                     : QString()) +
                ", not '" + text + "'.");
        }
        *vector = *parsed;
        given << name;
    }
    // Without a camera option the placement stays unset, which tells the caller that the user
    // chose none.
    if (given.isEmpty()) {
        return result;
    }
    // Name what the user gave; a start value that clashes with it is named by its value.
    const auto namedOrGiven = [&](const QString& name) {
        return given.contains(name) ? name : QString();
    };
    // Vectors that are fine one by one can still clash, also with a start value:
    // "--camera-position 0,0,0" puts the eye on the point of rotation that was not given.
    switch (CheckPlacement(placement)) {
        case TPlacementProblem::EyeAtPoint: {
            // The start eye and the start point differ, so a clash needs at least one of these two
            // options and the message never begins without a name.
            QStringList names;
            for (const QString& name :
                 {namedOrGiven("--camera-position"), namedOrGiven("--camera-focal-point")}) {
                if (!name.isEmpty()) {
                    names << name;
                }
            }
            return refuse(names.join(", ") +
                          ": the camera position is the focal point; they must differ.");
        }
        case TPlacementProblem::UpAlongView:
            // An example is "--camera-position 0,50,0" alone: the view direction is (0, -50, 0),
            // parallel to the start's up (0, 1, 0). The message then names just the option that
            // was given.
            return refuse(given.join(", ") +
                          ": the view-up direction is zero or parallel to the direction of view "
                          "(from the camera position to the focal point).");
        case TPlacementProblem::None:
            break;
    }
    // Stored only after the check, so a placement in the result can be used for look-at.
    result.placement = placement;
    return result;
}
