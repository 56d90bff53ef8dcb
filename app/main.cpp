#include <QDir>

#include <cstdio>
#include <memory>

#include "app/CommandLine.h"
#include "app/DataFolders.h"
#include "app/Language.h"
#include "app/PropertyDialogs.h"
#include "app/StartupTrace.h"
#include "app/Unit1.h"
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
    MarkStartup("main");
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
    MarkStartup("application");
    UseLanguage(commandLine.language);
    const QStringList skyBoxFolders =
        SkyBoxFolders(commandLine.skyBox, QCoreApplication::applicationDirPath());
    auto Form1 = std::make_unique<TForm1>(skyBoxFolders);
    if (!Form1->SkyBoxReport.isEmpty()) {
        Print(stderr, "twincam: " + Form1->SkyBoxReport + "\n");
    }
    // Both dialogs exist from the start, hidden until L or M shows them.
    auto lightProperties = CreateLightProperties(*Form1);
    FLightProperties = lightProperties.get();
    auto materialProperties = CreateMaterialProperties(*Form1);
    FMaterialProperties = materialProperties.get();
    MarkStartup("dialogs");
    Form1->show();
    MarkStartup("show");
    const int result = QApplication::exec();
    FMaterialProperties = nullptr;
    FLightProperties = nullptr;
    materialProperties.reset();
    lightProperties.reset();
    Form1.reset();
    return result;
}
