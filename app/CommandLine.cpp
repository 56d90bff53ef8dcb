#include "app/CommandLine.h"

#include <QCommandLineParser>

namespace {

// Exit code of a command line the program does not understand, as shells expect.
constexpr int kUsageError = 2;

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
    const QCommandLineOption language("language",
                                      "The language of the window and the dialogs: de "
                                      "(German, the default) or en (English).",
                                      "de|en", "de");
    parser.addOptions({help, version, skyBox, language});
    // "-skybox" is the option skybox, not the letters s, k, y ...; -h and -v are names too.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);

    TCommandLine result;
    const QString program = "twincam";
    // The usage line names the program as users call it, not by the path it was started with.
    QString helpText = parser.helpText();
    helpText = "Usage: " + program + " [options]" + helpText.mid(helpText.indexOf('\n'));
    const auto refuse = [&](const QString& why) {
        result.exit = true;
        result.exitCode = kUsageError;
        result.error = program + ": " + why + "\n\n" + helpText;
        return result;
    };
    if (!parser.parse(arguments)) {
        return refuse(parser.errorText());
    }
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
    if (!parser.positionalArguments().isEmpty()) {
        return refuse("unexpected argument '" + parser.positionalArguments().first() + "'.");
    }
    result.language = parser.value(language);
    if (result.language != "de" && result.language != "en") {
        return refuse("unknown language '" + result.language + "' (de or en).");
    }
    result.skyBox = parser.value(skyBox);
    return result;
}
