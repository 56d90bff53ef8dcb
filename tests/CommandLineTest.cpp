/*
 * Hands argument lists, folder paths and display variables to the program's start-up functions and
 * compares what comes back, without starting the program itself. ParseCommandLine returns a
 * TCommandLine in which exit separates a run that goes on, with its settings filled in, from one
 * that ends with an exit code and a text in output or error. The display tests work on the process
 * environment, which PreferX11OnWayland may write and HasDisplay answers from, so they hold a
 * TDisplayEnvironment that puts the old values back. One folder test also changes the working
 * directory and restores it itself. Most tests are tables whose rows are independent of one
 * another.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>

#include <utility>
#include <vector>

#include "app/CommandLine.h"
#include "app/DataFolders.h"
#include "platform/Application.h"

// A long option may have one dash or two, and its value may follow as the next argument or after
// '='. Without options the sky box folder is empty and the language is "de". A relative folder
// such as "rel" comes back as typed, not made absolute.
TEST(CommandLine, RunsWithWhatItIsGiven) {
    const struct {
        QStringList arguments;
        QString skyBox, language;
    } cases[] = {
        {{}, "", "de"},
        {{"--language", "en"}, "", "en"},
        {{"--language=de"}, "", "de"},
        {{"--skybox", "/some/where"}, "/some/where", "de"},
        {{"--skybox=rel", "--language", "en"}, "rel", "en"},
        {{"-skybox", "/some/where", "-language", "en"}, "/some/where", "en"},
        {{"-skybox=rel", "-language=de"}, "rel", "de"},
    };
    for (const auto& c : cases) {
        // The program name goes first, as in argv, so a row holds just what a user would type
        // after it.
        const TCommandLine line = ParseCommandLine(QStringList{"twincam"} + c.arguments);
        const std::string what = c.arguments.join(' ').toStdString();
        EXPECT_FALSE(line.exit) << what << line.error.toStdString();
        EXPECT_EQ(line.skyBox, c.skyBox) << what;
        EXPECT_EQ(line.language, c.language) << what;
    }
}

TEST(CommandLine, HelpAndVersionAnswerOnStandardOutputAndEndWell) {
    // "-help" has to be read as one long option, not as "-h" followed by more letters. The same
    // reading makes "-hv" an unknown option in the error table further down, rather than help plus
    // version.
    for (const char* option : {"--help", "-h", "-help"}) {
        const TCommandLine line = ParseCommandLine({"twincam", option});
        EXPECT_TRUE(line.exit);
        EXPECT_EQ(line.exitCode, 0);
        EXPECT_TRUE(line.output.startsWith("Usage: twincam [options]"))
            << line.output.toStdString();
        for (const char* mentioned :
             {"--skybox <folder>", "--language <de|en>", "--version", "--camera-position <X,Y,Z>",
              "--camera-focal-point <X,Y,Z>", "--camera-view-up <X,Y,Z>"}) {
            EXPECT_TRUE(line.output.contains(mentioned)) << mentioned;
        }
        EXPECT_EQ(line.error, "");
    }
    for (const char* option : {"--version", "-v", "-version"}) {
        const TCommandLine version = ParseCommandLine({"twincam", option});
        EXPECT_TRUE(version.exit) << option;
        EXPECT_EQ(version.exitCode, 0) << option;
        // The whole text is compared, so anything printed besides this one line, or a lost newline
        // at its end, fails here.
        EXPECT_EQ(version.output, QString("twincam %1\n").arg(TWINCAM_VERSION)) << option;
    }
}

namespace {

// A usage error names the problem in one line and points to the help instead of printing it.
bool IsOneLinePointingToHelp(const QString& error) {
    // One newline in total, and the text ends with one, so nothing can follow the pointer to the
    // help. "twincam: Unknown option 'hv'. See 'twincam --help'." with its newline passes; the
    // same text with the usage appended does not.
    return error.count('\n') == 1 && error.endsWith(" See 'twincam --help'.\n") &&
           !error.contains("Usage:");
}

}  // namespace

// Long names can't be shortened: "-sky" is not taken for "-skybox". One model file is accepted, so
// the error for two names the second. Code 2 lets a calling script tell a usage error from help
// and version, which end with 0.
TEST(CommandLine, WhatItDoesNotUnderstandIsOneLineOnStandardErrorAndCodeTwo) {
    const struct {
        QStringList arguments;
        const char* why;
    } cases[] = {
        {{"--bogus"}, "Unknown option 'bogus'."},
        {{"-sky", "x"}, "Unknown option 'sky'."},
        {{"-hv"}, "Unknown option 'hv'."},
        {{"--skybox"}, "Missing value after '--skybox'."},
        {{"--language", "fr"}, "unknown language 'fr' (de or en)."},
        {{"a.obj", "b.obj"}, "unexpected argument 'b.obj' (one model file at a time)."},
        {{"--size", "10x10"}, "--size goes with --output."},
    };
    for (const auto& c : cases) {
        const TCommandLine line = ParseCommandLine(QStringList{"twincam"} + c.arguments);
        EXPECT_TRUE(line.exit) << c.why;
        EXPECT_EQ(line.exitCode, 2) << c.why;
        EXPECT_EQ(line.output, "") << c.why;
        EXPECT_EQ(line.error, QString("twincam: ") + c.why + " See 'twincam --help'.\n");
    }
}

// The picture's type is its suffix's: what an image writer takes, in either case; any other is a
// usage error that lists what is taken.
TEST(CommandLine, OutputTakesTheSuffixesOfTheImageWriters) {
    // The name is stored as typed, capitals included, and the dot in the folder "/x.y" doesn't
    // disturb the search for the suffix.
    for (const char* name : {"a.png", "b.jpg", "c.JPEG", "d.bmp", "/x.y/e.Png"}) {
        const TCommandLine line = ParseCommandLine({"twincam", "--output", name});
        EXPECT_FALSE(line.exit) << name << line.error.toStdString();
        EXPECT_EQ(line.picture, name);
    }
    // What counts is the text after the last dot of the name: "d.png.gz" is a gz, "c." has an
    // empty suffix, and "b" and "png" have none at all.
    for (const char* name : {"a.xyz", "b", "c.", "d.png.gz", "png"}) {
        const TCommandLine line = ParseCommandLine({"twincam", "--output", name});
        EXPECT_TRUE(line.exit) << name;
        EXPECT_EQ(line.exitCode, 2) << name;
        // The section stops before the newline, which is why the ending compared below has none.
        const QString first = line.error.section('\n', 0, 0);
        // The comma after .bmp, .jpg and .png means that none of the three may be last in the
        // list. Other suffixes may stand between or after them, as the test doesn't fix the full
        // list.
        EXPECT_TRUE(first.startsWith("twincam: --output writes pictures whose name ends in .") &&
                    first.contains(".bmp, ") && first.contains(".jpg, ") &&
                    first.contains(".png, ") &&
                    first.endsWith(QString("; not '%1'. See 'twincam --help'.").arg(name)))
            << first.toStdString();
        EXPECT_TRUE(IsOneLinePointingToHelp(line.error)) << line.error.toStdString();
    }
}

// The test program runs from the build tree, so its own folder must lead to the source assets. For
// other folders the last part is replaced: "/opt/x/bin" gives "/opt/x/share/twincam", and a slash
// at the end makes no difference.
TEST(DataFolder, FromTheBuildTreeTheSourceAssetsElseShareBesideBin) {
    EXPECT_EQ(ProgramDataFolder(QCoreApplication::applicationDirPath()), TWINCAM_ASSETS_DIR);
    EXPECT_EQ(ProgramDataFolder("/opt/x/bin"), "/opt/x/share/twincam");
    EXPECT_EQ(ProgramDataFolder("/tmp/root/usr/bin/"), "/tmp/root/usr/share/twincam");
}

// An empty entry stands for the working directory. A chosen folder replaces the whole list, so
// neither the working directory nor the program's data folder is searched then.
TEST(DataFolder, TheWorkingDirectoryFirstUnlessAFolderIsChosen) {
    EXPECT_EQ(SkyBoxFolders("", "/opt/x/bin"), (QStringList{"", "/opt/x/share/twincam"}));
    EXPECT_EQ(SkyBoxFolders("/mine", "/opt/x/bin"), QStringList{"/mine"});
    // Started in its own data folder, the program looks there once.
    const QString previous = QDir::currentPath();
    // The working directory belongs to the whole process, so it has to be put back for later
    // tests. The check in between is an EXPECT, which lets the test go on to the restoring line
    // even when it fails.
    QDir::setCurrent(TWINCAM_ASSETS_DIR);
    EXPECT_EQ(SkyBoxFolders("", QCoreApplication::applicationDirPath()), QStringList{""});
    QDir::setCurrent(previous);
}

namespace {

// Sets (or, for null, unsets) the display variables for one case and restores them after it.
class TDisplayEnvironment {
  public:
    // Saving changes nothing yet. The flag is kept beside the value because qgetenv returns an
    // empty array both for an unset variable and for one set to nothing.
    TDisplayEnvironment() {
        for (const char* name : kNames) {
            saved_.push_back({qEnvironmentVariableIsSet(name), qgetenv(name)});
        }
    }
    // Runs at the end of the test's scope, also when a failed ASSERT leaves it early. Entry i of
    // saved_ belongs to entry i of kNames, since the constructor filled it in that order.
    ~TDisplayEnvironment() {
        for (std::size_t i = 0; i < saved_.size(); ++i) {
            saved_[i].first ? qputenv(kNames[i], saved_[i].second) : qunsetenv(kNames[i]);
        }
    }
    // A copy would write the saved values back a second time, at the end of its own lifetime.
    TDisplayEnvironment(const TDisplayEnvironment&) = delete;
    TDisplayEnvironment& operator=(const TDisplayEnvironment&) = delete;

    // Being static, it saves nothing itself: a TDisplayEnvironment must already exist when it is
    // called. Null unsets a variable, while "" sets it to an empty value, and the display table
    // below uses both.
    static void Set(const char* display, const char* wayland, const char* platform) {
        const char* values[] = {display, wayland, platform};
        for (std::size_t i = 0; i < 3; ++i) {
            values[i] ? qputenv(kNames[i], values[i]) : qunsetenv(kNames[i]);
        }
    }

  private:
    // The order must match the parameters of Set, and the 3 in its loop must match the length.
    static constexpr const char* kNames[] = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
    std::vector<std::pair<bool, QByteArray>> saved_;
};

}  // namespace

TEST(Wayland, X11IsAskedForOnlyWhenTheUserChoseNoPlatformAndThereIsAnX11Display) {
    const TDisplayEnvironment restore;
    const struct {
        const char* display;   // null: unset
        const char* wayland;   // null: unset
        const char* platform;  // null: unset
        const char* expected;  // null: unset
    } cases[] = {
        {":0", "wayland-0", nullptr, "xcb"},
        {":0", "wayland-0", "wayland", "wayland"},
        {":0", "wayland-0", "offscreen", "offscreen"},
        {":0", nullptr, nullptr, nullptr},
        // Without XWayland, X11 could not start: Qt chooses.
        {nullptr, "wayland-0", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        // All three variables are set anew for each row. Otherwise the "xcb" written in the first
        // row would look like the user's own choice in the next.
        TDisplayEnvironment::Set(c.display, c.wayland, c.platform);
        TApplication::PreferX11OnWayland();
        EXPECT_EQ(qEnvironmentVariableIsSet("QT_QPA_PLATFORM"), c.expected != nullptr);
        if (c.expected != nullptr) {
            EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), c.expected);
        }
    }
}

// An empty variable counts as unset. "xcb" needs DISPLAY, "wayland" and "wayland-egl" need
// WAYLAND_DISPLAY, and "eglfs" needs neither; whatever follows a colon is ignored. In a list the
// first platform that can start decides: with only ":0" set, "wayland;xcb" falls through to xcb
// and counts, but "offscreen;xcb" stops at offscreen, which shows nothing.
TEST(Display, OnlyAPlatformThatShowsTheWindowSomewhereCounts) {
    const TDisplayEnvironment restore;
    const struct {
        const char* display;   // null: unset
        const char* wayland;   // null: unset
        const char* platform;  // null: unset
        bool shown;
    } cases[] = {
        {nullptr, nullptr, nullptr, false},
        {"", "", nullptr, false},
        {":0", nullptr, nullptr, true},
        {nullptr, "wayland-0", nullptr, true},
        {nullptr, nullptr, "xcb", false},
        {":0", nullptr, "xcb", true},
        {":0", nullptr, "xcb:nograb", true},
        {":0", nullptr, "wayland", false},
        {nullptr, "wayland-0", "wayland-egl", true},
        {":0", "wayland-0", "offscreen", false},
        {":0", "wayland-0", "minimal", false},
        {":0", nullptr, "offscreen;xcb", false},
        {":0", nullptr, "wayland;xcb", true},
        {nullptr, nullptr, "wayland;xcb", false},
        {nullptr, nullptr, "eglfs", true},
    };
    for (const auto& c : cases) {
        TDisplayEnvironment::Set(c.display, c.wayland, c.platform);
        EXPECT_EQ(TApplication::HasDisplay(), c.shown)
            << (c.display ? c.display : "-") << " " << (c.wayland ? c.wayland : "-") << " "
            << (c.platform ? c.platform : "-");
    }
}

// Each camera option replaces its own start value; the others keep theirs.
TEST(CommandLine, CameraOptionsPlaceTheStartOverTheStartValues) {
    // The expected values of options not given are taken from here, so a changed start placement
    // needs no change in the rows. Spaces around a number and exponents are accepted: " 0 " is 0
    // and "2e1" is 20.
    const TCameraPlacement start = StartPlacement();
    const struct {
        QStringList arguments;
        TVector3 eye, point, up;
    } cases[] = {
        {{"--camera-position", "1,2,3"}, {1, 2, 3}, start.pointOfRotation, start.up},
        {{"--camera-focal-point=-1.5, 0 ,2e1"}, start.eye, {-1.5, 0, 20}, start.up},
        {{"--camera-view-up", "1,0,0"}, start.eye, start.pointOfRotation, {1, 0, 0}},
        {{"--camera-position", "3e38,0,1"}, {3e38, 0, 1}, start.pointOfRotation, start.up},
        {{"--camera-position", "0,0,9", "--camera-focal-point", "0,0,1", "--camera-view-up",
          "0,-1,0"},
         {0, 0, 9},
         {0, 0, 1},
         {0, -1, 0}},
    };
    for (const auto& c : cases) {
        const TCommandLine line = ParseCommandLine(QStringList{"twincam"} + c.arguments);
        const std::string what = c.arguments.join(' ').toStdString();
        ASSERT_FALSE(line.exit) << what << line.error.toStdString();
        // An ASSERT, because the loop below reads through the optional, which must not be done
        // when it is empty.
        ASSERT_TRUE(line.placement.has_value()) << what;
        for (const auto& [expected, actual] : {std::pair{c.eye, line.placement->eye},
                                               std::pair{c.point, line.placement->pointOfRotation},
                                               std::pair{c.up, line.placement->up}}) {
            EXPECT_EQ(expected.x, actual.x) << what;
            EXPECT_EQ(expected.y, actual.y) << what;
            EXPECT_EQ(expected.z, actual.z) << what;
        }
    }
    // Without a camera option the placement stays empty instead of holding the start values, so a
    // caller can tell the two cases apart.
    EXPECT_FALSE(ParseCommandLine({"twincam"}).placement.has_value());
}

// A vector that is no vector, or a placement look-at cannot make: a usage error naming the
// option.
TEST(CommandLine, CameraOptionsThatCannotPlaceAreUsageErrorsNamingTheOption) {
    // Values not given come from the start, so one option alone can make an impossible placement.
    // Position "0,0,0" meets the start's focal point at the origin, and view-up "0,-30,60" runs
    // along the view from (0, 30, -60) to that origin. The message opens with the camera options
    // that were given, both of them in the "4,5,6" row.
    const struct {
        QStringList arguments;
        const char* why;
    } cases[] = {
        {{"--camera-position", "1,2"}, "--camera-position needs three numbers X,Y,Z, not '1,2'."},
        {{"--camera-focal-point", "1,2,3,4"},
         "--camera-focal-point needs three numbers X,Y,Z, not '1,2,3,4'."},
        {{"--camera-view-up", "0,1,x"}, "--camera-view-up needs three numbers X,Y,Z, not '0,1,x'."},
        {{"--camera-position", "1,nan,3"},
         "--camera-position needs three numbers X,Y,Z, not '1,nan,3'."},
        {{"--camera-position", "1;2;3"},
         "--camera-position needs three numbers X,Y,Z, not '1;2;3'."},
        {{"--camera-position", "1,,3"}, "--camera-position needs three numbers X,Y,Z, not '1,,3'."},
        // Beyond single precision, which the views compute in.
        {{"--camera-position", "1e39,0,0"},
         "--camera-position needs three numbers X,Y,Z between -3.40282e+38 and 3.40282e+38, not "
         "'1e39,0,0'."},
        {{"--camera-view-up", "0,-4e38,0"},
         "--camera-view-up needs three numbers X,Y,Z between -3.40282e+38 and 3.40282e+38, not "
         "'0,-4e38,0'."},
        {{"--camera-position", "0,0,0"},
         "--camera-position: the camera position is the focal point; they must differ."},
        {{"--camera-position", "4,5,6", "--camera-focal-point", "4,5,6"},
         "--camera-position, --camera-focal-point: the camera position is the focal point; they "
         "must differ."},
        {{"--camera-view-up", "0,-30,60"},
         "--camera-view-up: the view-up direction is zero or "
         "parallel to the direction of view"},
        {{"--camera-view-up", "0,0,0"}, "--camera-view-up: the view-up direction is zero"},
        // The start's up (0, 1, 0) along a view from straight above.
        {{"--camera-position", "0,50,0"}, "--camera-position: the view-up direction is zero or"},
    };
    for (const auto& c : cases) {
        const TCommandLine line = ParseCommandLine(QStringList{"twincam"} + c.arguments);
        EXPECT_TRUE(line.exit) << c.why;
        EXPECT_EQ(line.exitCode, 2) << c.why;
        // Some rows hold just the beginning of the message, so this compares the start, and the
        // helper below checks how the line ends.
        EXPECT_TRUE(line.error.startsWith(QString("twincam: ") + c.why))
            << line.error.toStdString();
        EXPECT_TRUE(IsOneLinePointingToHelp(line.error)) << line.error.toStdString();
    }
}
