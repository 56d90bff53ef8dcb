#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>

#include <utility>
#include <vector>

#include "app/CommandLine.h"
#include "app/DataFolders.h"
#include "platform/Application.h"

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
        const TCommandLine line = ParseCommandLine(QStringList{"twincam"} + c.arguments);
        const std::string what = c.arguments.join(' ').toStdString();
        EXPECT_FALSE(line.exit) << what << line.error.toStdString();
        EXPECT_EQ(line.skyBox, c.skyBox) << what;
        EXPECT_EQ(line.language, c.language) << what;
    }
}

TEST(CommandLine, HelpAndVersionAnswerOnStandardOutputAndEndWell) {
    for (const char* option : {"--help", "-h", "-help"}) {
        const TCommandLine line = ParseCommandLine({"twincam", option});
        EXPECT_TRUE(line.exit);
        EXPECT_EQ(line.exitCode, 0);
        EXPECT_TRUE(line.output.startsWith("Usage: twincam [options]"))
            << line.output.toStdString();
        for (const char* mentioned : {"--skybox <folder>", "--language <de|en>", "--version"}) {
            EXPECT_TRUE(line.output.contains(mentioned)) << mentioned;
        }
        EXPECT_EQ(line.error, "");
    }
    for (const char* option : {"--version", "-v", "-version"}) {
        const TCommandLine version = ParseCommandLine({"twincam", option});
        EXPECT_TRUE(version.exit) << option;
        EXPECT_EQ(version.exitCode, 0) << option;
        EXPECT_EQ(version.output, QString("twincam %1\n").arg(TWINCAM_VERSION)) << option;
    }
}

TEST(CommandLine, WhatItDoesNotUnderstandGetsTheUsageOnStandardErrorAndCodeTwo) {
    const struct {
        QStringList arguments;
        const char* why;
    } cases[] = {
        {{"--bogus"}, "Unknown option 'bogus'."},
        {{"-sky", "x"}, "Unknown option 'sky'."},
        {{"-hv"}, "Unknown option 'hv'."},
        {{"--skybox"}, "Missing value after '--skybox'."},
        {{"--language", "fr"}, "unknown language 'fr' (de or en)."},
        {{"S-BK.jpg"}, "unexpected argument 'S-BK.jpg'."},
    };
    for (const auto& c : cases) {
        const TCommandLine line = ParseCommandLine(QStringList{"twincam"} + c.arguments);
        EXPECT_TRUE(line.exit) << c.why;
        EXPECT_EQ(line.exitCode, 2) << c.why;
        EXPECT_EQ(line.output, "") << c.why;
        EXPECT_TRUE(line.error.startsWith(QString("twincam: ") + c.why + "\n\nUsage: twincam"))
            << line.error.toStdString();
    }
}

TEST(DataFolder, FromTheBuildTreeTheSourceAssetsElseShareBesideBin) {
    EXPECT_EQ(ProgramDataFolder(QCoreApplication::applicationDirPath()), TWINCAM_ASSETS_DIR);
    EXPECT_EQ(ProgramDataFolder("/opt/x/bin"), "/opt/x/share/twincam");
    EXPECT_EQ(ProgramDataFolder("/tmp/root/usr/bin/"), "/tmp/root/usr/share/twincam");
}

TEST(DataFolder, TheWorkingDirectoryFirstUnlessAFolderIsChosen) {
    EXPECT_EQ(SkyBoxFolders("", "/opt/x/bin"), (QStringList{"", "/opt/x/share/twincam"}));
    EXPECT_EQ(SkyBoxFolders("/mine", "/opt/x/bin"), QStringList{"/mine"});
    // Started in its own data folder, the program looks there once.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(TWINCAM_ASSETS_DIR);
    EXPECT_EQ(SkyBoxFolders("", QCoreApplication::applicationDirPath()), QStringList{""});
    QDir::setCurrent(previous);
}

namespace {

// Sets (or, for null, unsets) the display variables for one case and restores them after it.
class TDisplayEnvironment {
  public:
    TDisplayEnvironment() {
        for (const char* name : kNames) {
            saved_.push_back({qEnvironmentVariableIsSet(name), qgetenv(name)});
        }
    }
    ~TDisplayEnvironment() {
        for (std::size_t i = 0; i < saved_.size(); ++i) {
            saved_[i].first ? qputenv(kNames[i], saved_[i].second) : qunsetenv(kNames[i]);
        }
    }
    TDisplayEnvironment(const TDisplayEnvironment&) = delete;
    TDisplayEnvironment& operator=(const TDisplayEnvironment&) = delete;

    static void Set(const char* display, const char* wayland, const char* platform) {
        const char* values[] = {display, wayland, platform};
        for (std::size_t i = 0; i < 3; ++i) {
            values[i] ? qputenv(kNames[i], values[i]) : qunsetenv(kNames[i]);
        }
    }

  private:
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
        TDisplayEnvironment::Set(c.display, c.wayland, c.platform);
        TApplication::PreferX11OnWayland();
        EXPECT_EQ(qEnvironmentVariableIsSet("QT_QPA_PLATFORM"), c.expected != nullptr);
        if (c.expected != nullptr) {
            EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), c.expected);
        }
    }
}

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
