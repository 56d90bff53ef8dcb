#include <QDir>

#include <cstdio>
#include <memory>

#include "app/CommandLine.h"
#include "app/DataFolders.h"
#include "app/Language.h"
#include "app/Unit1.h"
#include "dialogs/LightProperties.h"
#include "dialogs/MaterialProperties.h"
#include "platform/Application.h"

namespace {

QStringList Arguments(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    return arguments;
}

void Print(std::FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

}  // namespace

int main(int argc, char** argv) {
    // Help, version and mistakes are answered before anything connects to the display.
    const TCommandLine commandLine = ParseCommandLine(Arguments(argc, argv));
    if (commandLine.exit) {
        Print(stdout, commandLine.output);
        Print(stderr, commandLine.error);
        return commandLine.exitCode;
    }
    TApplication::PreferX11OnWayland();
    TApplication::PrepareEnvironment();
    TApplication application(argc, argv);
    UseLanguage(commandLine.language);
    const QStringList skyBoxFolders =
        SkyBoxFolders(commandLine.skyBox, QCoreApplication::applicationDirPath());
    auto Form1 = std::make_unique<TForm1>(skyBoxFolders);
    if (!Form1->SkyBoxReport.isEmpty()) {
        Print(stderr, "twincam: " + Form1->SkyBoxReport + "\n");
    }
    // Both dialogs exist from the start, hidden until L or M shows them.
    auto lightProperties = std::make_unique<TFLightProperties>(Form1.get());
    FLightProperties = lightProperties.get();
    auto materialProperties = std::make_unique<TFMaterialProperties>(Form1.get());
    FMaterialProperties = materialProperties.get();
    Form1->show();
    const int result = application.exec();
    FMaterialProperties = nullptr;
    FLightProperties = nullptr;
    materialProperties.reset();
    lightProperties.reset();
    Form1.reset();
    return result;
}
