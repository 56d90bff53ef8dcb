#include <QDir>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include <unistd.h>

#include "app/CommandLine.h"
#include "app/DataFolders.h"
#include "app/Language.h"
#include "app/PictureOutput.h"
#include "app/PropertyDialogs.h"
#include "app/StartupTrace.h"
#include "app/Unit1.h"
#include "app/ViewModes.h"
#include "model/ModelImport.h"
#include "model/ModelLoader.h"
#include "platform/Application.h"
#include "platform/Errors.h"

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

// The importing child: `--import-model [--import-keep-units] -- PATH`.
int RunImportChild(int argc, char** argv) {
    bool fit = true;
    for (int i = 2; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == TModelLoader::KeepUnitsOption().toStdString()) {
            fit = false;
        } else if (argument == "--" && i + 1 == argc - 1) {
            // Ends at once: freeing a large model costs time nobody waits for, and what the
            // library leaves allocated (it does, on some damaged files) ends with the process.
            const int code = RunModelImport(argv[i + 1], fit);
            std::fflush(nullptr);
            _exit(code);
        }
    }
    std::fputs("usage\n", stderr);
    return 2;
}

// --output: no window, no display needed; Qt's off-screen platform and EGL's surfaceless one.
int WritePictureAndExit(int argc, char** argv, const TCommandLine& commandLine) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The off-screen platform comments on what it leaves out (child windows); what goes wrong
    // with the picture is said by the program itself.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    TApplication::PrepareEnvironment();
    TApplication application(argc, argv);
    UseLanguage(commandLine.language);
    TPictureRequest request;
    request.output = commandLine.picture;
    request.size = commandLine.pictureSize;
    request.model = commandLine.model;
    request.keepUnits = commandLine.keepUnits;
    request.verbose = commandLine.verbose;
    request.up = commandLine.up;
    request.placement = commandLine.placement;
    request.modelOnly = commandLine.modelOnly;
    request.background = commandLine.background;
    request.ortho = commandLine.ortho;
    request.view = commandLine.view;
    request.skyBoxFolders =
        SkyBoxFolders(commandLine.skyBox, QCoreApplication::applicationDirPath());
    return WritePicture(request);
}

// What was remembered, with what the command line gives over it; each change is remembered from
// now on.
void UseViewOptions(TForm1& form, const TCommandLine& commandLine) {
    TViewSettings settings = LoadViewSettings();
    if (commandLine.mouse) {
        settings.mouse = *commandLine.mouse;
    }
    if (const std::optional<TBackground>& background = commandLine.background) {
        // "sky" or "gradient" keep the colour B comes round to.
        if (background->kind == TBackground::TKind::Plain) {
            settings.background = *background;
        } else {
            settings.background.kind = background->kind;
        }
    }
    form.UseViewSettings(settings);
    form.RememberViewSettings(true);
    if (commandLine.mouse || commandLine.background) {
        SaveViewSettings(form.ViewSettings());
    }
    form.SetModelOnly(commandLine.modelOnly);
    form.SetOrthographic(commandLine.ortho);
    // A placement given wins.
    if (!commandLine.placement) {
        form.SetStartView(commandLine.view);
    }
}

}  // namespace

int main(int argc, char** argv) {
    TApplication::KeepLargeBlocksInTheHeap();
    if (argc >= 2 && argv[1] == TModelLoader::ImportOption().toStdString()) {
        return RunImportChild(argc, argv);
    }
    MarkStartup("main");
    // Help, version and mistakes are answered before anything connects to the display.
    const TCommandLine commandLine = ParseCommandLine(Arguments(argc, argv));
    if (commandLine.exit) {
        Print(stdout, commandLine.output);
        Print(stderr, commandLine.error);
        return commandLine.exitCode;
    }
    if (!commandLine.picture.isEmpty()) {
        return WritePictureAndExit(argc, argv, commandLine);
    }
    TApplication::PreferX11OnWayland();
    // Qt would abort with advice that does not help; a box nobody sees would wait for ever.
    if (!TApplication::HasDisplay()) {
        Print(stderr,
              "twincam: needs a display (X11 or Wayland) to show its window; --output PIC.png "
              "writes a picture without one\n");
        return 1;
    }
    if (const QString display = TApplication::UnreachableDisplay(); !display.isEmpty()) {
        Print(stderr, "twincam: cannot reach display " + display +
                          "; --output PIC.png writes a picture without one\n");
        return 1;
    }
    TApplication::PrepareEnvironment();
    TApplication application(argc, argv);
    EchoStartUpReports(true);
    MarkStartup("application");
    UseLanguage(commandLine.language);
    // Ended by a signal, the program ends as when the window is closed: the import's child ends
    // with it, the dialogs close.
    std::unique_ptr<TForm1> Form1;
    bool endAtOnce = false;
    TApplication::OnTerminationSignal([&Form1, &endAtOnce] {
        if (Form1 != nullptr && Form1->isVisible()) {
            Form1->close();
        } else {
            endAtOnce = true;
        }
    });
    const QStringList skyBoxFolders =
        SkyBoxFolders(commandLine.skyBox, QCoreApplication::applicationDirPath());
    std::unique_ptr<TModelLoader> modelOpen =
        TModelLoader::StartOpen(commandLine.model, commandLine.keepUnits);
    Form1 = std::make_unique<TForm1>(skyBoxFolders);
    if (commandLine.placement) {
        Form1->UseStartPlacement(*commandLine.placement);
    }
    Form1->KeepModelUnits(commandLine.keepUnits);
    Form1->SayImportDetails(commandLine.verbose);
    Form1->SetModelUp(commandLine.up);
    UseViewOptions(*Form1, commandLine);
    if (modelOpen != nullptr) {
        Form1->TakeModelOpen(std::move(modelOpen));
    }
    if (!Form1->SkyBoxReport.isEmpty()) {
        SayOnStandardError(Form1->SkyBoxReport);
    }
    // Both dialogs exist from the start, hidden until L or M shows them.
    auto lightProperties = CreateLightProperties(*Form1);
    FLightProperties = lightProperties.get();
    auto materialProperties = CreateMaterialProperties(*Form1);
    FMaterialProperties = materialProperties.get();
    auto cameraProperties = CreateCameraProperties(*Form1);
    FCameraProperties = cameraProperties.get();
    MarkStartup("dialogs");
    int result = 0;
    // Told to end while the window was built, it is not shown.
    if (!endAtOnce) {
        Form1->show();
        if (commandLine.model.isEmpty() && commandLine.view && !commandLine.placement) {
            Form1->ShowSide(*commandLine.view);  // the cube's side, with no model to wait for
        }
        MarkStartup("show");
        EchoStartUpReports(false);
        result = QApplication::exec();
    }
    FCameraProperties = nullptr;
    FMaterialProperties = nullptr;
    FLightProperties = nullptr;
    cameraProperties.reset();
    materialProperties.reset();
    lightProperties.reset();
    Form1.reset();
    return result;
}
