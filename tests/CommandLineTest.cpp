#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>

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
    for (const char* option : {"--help", "-h"}) {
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
    const TCommandLine version = ParseCommandLine({"twincam", "--version"});
    EXPECT_TRUE(version.exit);
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.output, QString("twincam %1\n").arg(TWINCAM_VERSION));
}

TEST(CommandLine, WhatItDoesNotUnderstandGetsTheUsageOnStandardErrorAndCodeTwo) {
    const struct {
        QStringList arguments;
        const char* why;
    } cases[] = {
        {{"--bogus"}, "Unknown option 'bogus'."},
        {{"-skybox", "x"}, "Unknown options: s, k, y, b, o, x."},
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

TEST(Wayland, X11IsAskedForOnlyWhenTheUserChoseNoPlatform) {
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    const bool hadWayland = qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
    const bool hadPlatform = qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
    const struct {
        const char* wayland;   // null: unset
        const char* platform;  // null: unset
        const char* expected;  // null: unset
    } cases[] = {
        {"wayland-0", nullptr, "xcb"},
        {"wayland-0", "wayland", "wayland"},
        {"wayland-0", "offscreen", "offscreen"},
        {nullptr, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        c.wayland ? qputenv("WAYLAND_DISPLAY", c.wayland) : qunsetenv("WAYLAND_DISPLAY");
        c.platform ? qputenv("QT_QPA_PLATFORM", c.platform) : qunsetenv("QT_QPA_PLATFORM");
        TApplication::PreferX11OnWayland();
        EXPECT_EQ(qEnvironmentVariableIsSet("QT_QPA_PLATFORM"), c.expected != nullptr);
        if (c.expected != nullptr) {
            EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), c.expected);
        }
    }
    hadWayland ? qputenv("WAYLAND_DISPLAY", wayland) : qunsetenv("WAYLAND_DISPLAY");
    hadPlatform ? qputenv("QT_QPA_PLATFORM", platform) : qunsetenv("QT_QPA_PLATFORM");
}
