// Opening model files: read in a child process, shown in both views, every failure said, and
// nothing the importer does can take the window down.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <tuple>
#include <utility>

#include "app/Language.h"
#include "app/ModelWatch.h"
#include "app/Unit1.h"
#include "camera/Camera.h"
#include "model/ModelImport.h"
#include "model/ModelLoader.h"
#include "platform/MessageBox.h"
#include "platform/Panel.h"
#include "platform/TestHooks.h"
#include "tests/ModelFiles.h"
#include "tests/ModelWindowFixture.h"
#include "tests/TestSupport.h"

namespace {

using ModelFiles::Mtl;
using ModelFiles::ObjBox;

// A child that never answers, crashes, or answers garbage; the path comes last ("$2").
const char* const kHang = "exec sleep 60";
const char* const kCrash = "kill -SEGV $$";
const char* const kGarbage = "head -c 100000 /dev/urandom";

class Model : public ModelWindowTest {
  protected:
    void UseShell(const char* script) {
        form->ModelLoader()->SetImporter("/bin/sh", {"-c", script, "sh"});
    }

    std::pair<FrontBuffer, FrontBuffer> Views() {
        form->FormPaint();
        return {FrontBuffer(form->DCLeft, form->RCLeft), FrontBuffer(form->DCRight, form->RCRight)};
    }
};

// Every format family draws the same box, which the fit makes fill the wire cube: each changes a
// good part of both views.
TEST_F(Model, EveryFormatShowsInBothViews) {
    const auto before = Views();
    Write("box.mtl", Mtl(QColor(255, 128, 0)));
    const std::tuple<const char*, QByteArray> files[] = {
        {"box.obj", ObjBox(1, "box.mtl")},
        {"ascii.stl", ModelFiles::StlAsciiBox(1)},
        {"binary.stl", ModelFiles::StlBinaryBox(1)},
        {"ascii.ply", ModelFiles::PlyAsciiBox(1)},
        {"binary.ply", ModelFiles::PlyBinaryBox(1)},
        {"box.off", ModelFiles::OffBox(1)},
        {"strips.ply", ModelFiles::PlyStripsBox(1, false)},
        {"binary-strips.ply", ModelFiles::PlyStripsBox(1, true)},
        {"box.gltf", ModelFiles::GltfBox(1, QColor(0, 200, 0))},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        const QString path = Write(name, bytes);
        ASSERT_TRUE(Open(path)) << lastReason.toStdString();
        EXPECT_EQ(form->ModelPath(), path);
        EXPECT_EQ(form->windowTitle(), QString(name) + " - twincam");
        const auto after = Views();
        EXPECT_GT(DifferentPixels(before.first, after.first),
                  before.first.Width() * before.first.Height() / 8);
        EXPECT_GT(DifferentPixels(before.second, after.second),
                  before.second.Width() * before.second.Height() / 8);
    }
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
}

// The file's colour goes through the current colour; a texture embedded in a .glb shows.
TEST_F(Model, TheFilesColourAndTextureShow) {
    const auto orange = [](TRgb p) { return p.r > 2 * p.b + 20 && p.g > p.b + 10; };
    const auto cyan = [](TRgb p) { return p.b > p.r + 40 && p.g > p.r + 30; };
    Write("box.mtl", Mtl(QColor(255, 128, 0)));
    ASSERT_TRUE(Open(Write("box.obj", ObjBox(5, "box.mtl"))));
    auto [left, right] = Views();
    EXPECT_GT(left.Count(orange), left.Width() * left.Height() / 10);
    EXPECT_GT(right.Count(orange), right.Width() * right.Height() / 10);

    ASSERT_TRUE(Open(Write("square.glb", ModelFiles::GlbTexturedSquare(5, QColor(0, 200, 255)))))
        << lastReason.toStdString();
    std::tie(left, right) = Views();
    EXPECT_EQ(left.Count(orange), 0) << "the new model replaced the old";
    EXPECT_GT(left.Count(cyan), left.Width() * left.Height() / 20);
    EXPECT_GT(right.Count(cyan), right.Width() * right.Height() / 20);
}

// A texture the file names beside it shows: from an OBJ's material (also when the name carries a
// folder of the machine the file was made on) and from a text glTF.
TEST_F(Model, ATextureBesideTheFileShows) {
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(QColor(0, 200, 255));
    ASSERT_TRUE(picture.save(folder.filePath("tex.png")));
    const auto cyan = [](TRgb p) { return p.b > p.r + 40 && p.g > p.r + 30; };
    const QByteArray square =
        "mtllib square.mtl\nv -5 -5 0\nv 5 -5 0\nv 5 5 0\nv -5 5 0\n"
        "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nusemtl surface\nf 1/1 2/2 3/3\nf 1/1 3/3 4/4\n";
    const std::tuple<const char*, QByteArray, QByteArray> files[] = {
        {"square.obj", square, "newmtl surface\nKd 1 1 1\nmap_Kd tex.png\n"},
        {"foreign.obj", square, "newmtl surface\nKd 1 1 1\nmap_Kd C:\\maps\\tex.png\n"},
        {"square.gltf",
         ModelFiles::GltfWithImageBeside(ModelFiles::TexturedSquare(5), "tex.png"),
         {}},
    };
    for (const auto& [name, model, material] : files) {
        SCOPED_TRACE(name);
        if (!material.isEmpty()) {
            Write("square.mtl", material);
        }
        ASSERT_TRUE(Open(Write(name, model))) << lastReason.toStdString();
        const auto [left, right] = Views();
        EXPECT_GT(left.Count(cyan), left.Width() * left.Height() / 20);
        EXPECT_GT(right.Count(cyan), right.Width() * right.Height() / 20);
    }
}

// A file dropped onto the window or onto a view opens; what is no local file is refused.
TEST_F(Model, AFileDroppedOntoTheWindowOrAViewOpens) {
    const QString first = Write("first.obj", ObjBox(1));
    const QString second = Write("second.stl", ModelFiles::StlBinaryBox(1));
    const auto drop = [](QObject* target, const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(target, &enter);
        QDropEvent dropped(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(target, &dropped);
        return enter.isAccepted() && dropped.isAccepted();
    };
    EXPECT_FALSE(drop(form.get(), {QUrl("https://example.org/box.obj")}));
    EXPECT_FALSE(form->ModelLoading());

    QSignalSpy opened(form.get(), &TForm1::ModelOpened);
    EXPECT_TRUE(drop(form.get(), {QUrl::fromLocalFile(first)}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened.size() == 1; }, 30000));
    EXPECT_EQ(form->ModelPath(), first);
    EXPECT_TRUE(drop(NativeWindowOf(form->DCRight), {QUrl::fromLocalFile(second)}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened.size() == 2; }, 30000));
    EXPECT_EQ(form->ModelPath(), second);
}

// A drag is taken as a copy, or a link where the source offers no copy; never as a move, after
// which the source would delete the user's file. A source that offers only a move is refused.
TEST_F(Model, ADropIsTakenAsACopyNeverAsAMove) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(Write("box.obj", ObjBox(1)))});
    const struct {
        Qt::DropActions offered;
        Qt::DropAction taken;
    } cases[] = {
        {Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction},
        {Qt::MoveAction | Qt::LinkAction, Qt::LinkAction},
        {Qt::MoveAction, Qt::IgnoreAction},
    };
    for (QObject* target : {static_cast<QObject*>(form.get()),
                            static_cast<QObject*>(NativeWindowOf(form->DCRight))}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(int(c.offered));
            // Shift held: the source proposes a move wherever it offers one.
            QDragEnterEvent enter(QPoint(50, 50), c.offered, &data, Qt::LeftButton,
                                  Qt::ShiftModifier);
            QDragMoveEvent move(QPoint(60, 60), c.offered, &data, Qt::LeftButton,
                                Qt::ShiftModifier);
            QDropEvent drop(QPointF(60, 60), c.offered, &data, Qt::LeftButton, Qt::ShiftModifier);
            const bool taken = c.taken != Qt::IgnoreAction;
            for (QDropEvent* event :
                 {static_cast<QDropEvent*>(&enter), static_cast<QDropEvent*>(&move), &drop}) {
                QCoreApplication::sendEvent(target, event);
                EXPECT_EQ(event->isAccepted(), taken) << int(event->type());
                if (taken) {
                    EXPECT_EQ(event->dropAction(), c.taken) << int(event->type());
                }
            }
            EXPECT_EQ(form->ModelLoading(), taken);
            form->CancelModelOpen();
        }
    }
}

// Of several dropped files the first opens; that the others do not is said in one line, on
// standard error and below the views.
TEST_F(Model, OfSeveralDroppedFilesTheFirstOpensAndTheOthersAreSaidNotTo) {
    const QString first = Write("first.obj", ObjBox(1));
    const QString second = Write("second.stl", ModelFiles::StlBinaryBox(1));
    const QString third = Write("third.off", ModelFiles::OffBox(1));
    const struct {
        QObject* target;
        QList<QUrl> files;
        QString opened;
        QString said;
    } cases[] = {
        {form.get(),
         {QUrl::fromLocalFile(first), QUrl::fromLocalFile(second), QUrl::fromLocalFile(third)},
         first,
         "nur first.obj wird geöffnet, ein Modell auf einmal; die 2 anderen abgelegten Dateien "
         "nicht"},
        {NativeWindowOf(form->DCLeft),
         {QUrl::fromLocalFile(third), QUrl::fromLocalFile(first)},
         third,
         "nur third.off wird geöffnet, ein Modell auf einmal; die andere abgelegte Datei nicht"},
    };
    for (const auto& c : cases) {
        QMimeData data;
        data.setUrls(c.files);
        QSignalSpy opened(form.get(), &TForm1::ModelOpened);
        StderrCapture capture;
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(c.target, &enter);
        QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(c.target, &drop);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, 30000));
        EXPECT_EQ(capture.Finish(), ("twincam: " + c.said + "\n").toStdString());
        EXPECT_TRUE(form->Notice()->isVisible());
        EXPECT_EQ(form->Notice()->text().split('\n').last(), c.said);
        EXPECT_EQ(form->ModelPath(), c.opened);
        EXPECT_EQ(opened.size(), 1);
    }
}

// O asks for a file in a dialog that lists the readable types; the chosen file opens.
TEST_F(Model, KeyOOpensTheFileChosenInItsDialog) {
    const QString path = Write("chosen.off", ModelFiles::OffBox(1));
    QStringList filters;
    QTimer::singleShot(0, [&] {
        if (!QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 10000)) {
            return;
        }
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            return;
        }
        filters = dialog->nameFilters();
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept();
    });
    QSignalSpy opened(form.get(), &TForm1::ModelOpened);
    QTest::keyClick(form.get(), Qt::Key_O);
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened.size() == 1; }, 30000));
    EXPECT_EQ(form->ModelPath(), path);
    ASSERT_FALSE(filters.isEmpty());
    EXPECT_TRUE(filters.first().startsWith("3D-Modelle (")) << filters.first().toStdString();
    for (const char* extension : {"*.obj", "*.stl", "*.ply", "*.off", "*.gltf", "*.glb"}) {
        EXPECT_TRUE(filters.first().contains(extension)) << extension;
    }
}

// Each failure names the file and what is wrong, on standard error and in a box; the model shown
// before stays.
TEST_F(Model, AFileThatCannotBeShownSaysWhyAndKeepsTheModelShown) {
    const QString good = Write("good.obj", ObjBox(1));
    ASSERT_TRUE(Open(good));
    const auto shown = Views();
    const QByteArray truncated = ModelFiles::StlBinaryBox(1).left(60);
    const std::tuple<QString, QString> cases[] = {
        {folder.filePath("missing.obj"), "Datei nicht gefunden"},
        {folder.path(), "ein Ordner, keine Modelldatei"},
        {Write("notes.xyz123", "1 2 3\n"), "unbekannter Dateityp (.xyz123)"},
        {Write("empty.stl", ""), "die Datei ist leer"},
        {Write("garbage.stl", "this is no model at all\n"), "beschädigt oder unvollständig"},
        {Write("truncated.stl", truncated), "unvollständig: die Datei endet vorzeitig"},
        {Write("points.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\n"), "keine Dreiecke darin"},
        {Write("bad-strip.ply",
               QByteArray(ModelFiles::PlyStripsBox(1, false)).replace(" 6\n", " 60\n")),
         "beschädigt bei Byte"},
        {Write("lines.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nl 1 2 3\n"), "keine Dreiecke darin"},
        {Write("nan.obj", "v nan 0 0\nv 1 nan 0\nv 0 1 nan\nf 1 2 3\n"), "keine Dreiecke darin"},
        {Write("flat.off", "OFF\n3 1 0\n0 0 0\n1 1 1\n2 2 2\n3 0 1 2\n"), "keine Dreiecke darin"},
        {Write("cut-early.ply", ModelFiles::PlyBinaryBox(1).chopped(12 * 13 + 8 * 12 - 20)),
         "unvollständig: die Datei endet vorzeitig"},
        {Write("bad-index.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\nf 1 2 9\n"),
         "beschädigt in Zeile 5"},
        // The library's words may come from the file itself: they go to standard error only.
        {Write("point.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\nf 1\n"),
         "beschädigt oder unvollständig"},
    };
    for (const auto& [path, reason] : cases) {
        SCOPED_TRACE(path.toStdString());
        boxes.clear();
        StderrCapture stderrText;
        EXPECT_FALSE(Open(path));
        const QString said = QString::fromStdString(stderrText.Finish());
        EXPECT_TRUE(lastReason.startsWith(reason)) << lastReason.toStdString();
        if (!lastReason.startsWith("unbekannter Dateityp")) {
            EXPECT_FALSE(lastReason.contains('(') || lastReason.contains("Validation"))
                << lastReason.toStdString();
        }
        // One line in our own words: the library's follow only when asked for (--verbose).
        EXPECT_EQ(said, "twincam: " + QDir::toNativeSeparators(path) + ": " + lastReason + "\n");
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_TRUE(boxes.first().startsWith(QDir::toNativeSeparators(path)));
        EXPECT_EQ(form->ModelPath(), good);
        EXPECT_EQ(form->windowTitle(), "good.obj - twincam");
    }
    const auto after = Views();
    EXPECT_EQ(DifferentPixels(shown.first, after.first), 0);
}

// The shown model's file read again and found damaged (each junk save, F5) is said in the notice
// line, with where the damage is: boxes would pile up, one for each save. The model stays. An
// open of another file that fails keeps its box.
TEST_F(Model, AFailedReloadIsANoticeNotABox) {
    const QByteArray strips = ModelFiles::PlyStripsBox(1, false);
    const QString path = Write("strips.ply", strips);
    ASSERT_TRUE(Open(path));
    form->ModelWatcher()->SetSettleTime(50);
    const auto shown = Views();
    const std::function<void()> reloads[] = {
        [&] { Write("strips.ply", QByteArray(strips).replace(" 6\n", " 60\n")); },
        [&] { Write("strips.ply", QByteArray(strips).replace(" 6\n", " 700\n")); },
        [&] { QTest::keyClick(form.get(), Qt::Key_F5); },
    };
    for (const auto& reload : reloads) {
        StderrCapture said;
        EXPECT_FALSE(WaitForOpen(reload));
        EXPECT_TRUE(lastReason.startsWith("beschädigt bei Byte ")) << lastReason.toStdString();
        const QString line = QDir::toNativeSeparators(path) + ": " + lastReason;
        EXPECT_EQ(QString::fromStdString(said.Finish()), "twincam: " + line + "\n");
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
        EXPECT_TRUE(form->Notice()->isVisible());
        EXPECT_TRUE(form->Notice()->text().endsWith(line)) << form->Notice()->text().toStdString();
    }
    EXPECT_EQ(form->ModelPath(), path);
    EXPECT_EQ(DifferentPixels(shown.first, Views().first), 0);
    EXPECT_FALSE(Open(Write("other.ply", QByteArray(strips).replace(" 6\n", " 60\n"))));
    EXPECT_EQ(boxes.size(), 1);
}

// What an open leaves out is said once on standard error and shown below the views for a while,
// not in a box; the model shows.
TEST_F(Model, WhatAnOpenLeavesOutIsANoticeAndTheModelShows) {
    Write("gone.mtl", "newmtl surface\nKd 1 1 1\nmap_Kd gone.png\n");
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder.filePath("fifo.mtl")).constData(), 0600), 0);
    QByteArray cut = ModelFiles::PlyBinaryBox(1);
    cut.chop(20);
    QByteArray cutText = ModelFiles::StlAsciiBox(1);
    cutText.truncate(cutText.size() / 2);
    while (cutText.endsWith('\n')) {
        cutText.chop(1);
    }
    const std::tuple<QString, QByteArray, QString> cases[] = {
        {"nan.obj", ObjBox(1) + "v nan 0 0\nf 9 1 2\n",
         "ein Dreieck mit unbrauchbaren Koordinaten ausgelassen"},
        {"far.obj", ObjBox(1) + "v 1e31 0 0\nv 0 -1e38 0\nf 9 1 2\nf 10 2 3\n",
         "2 Dreiecke mit unbrauchbaren Koordinaten ausgelassen"},
        {"outlier.obj", ObjBox(1) + "v 0 0 -2.95e20\nf 9 1 2\n",
         "ein Dreieck mit einer Ecke weit außerhalb des Modells ausgelassen"},
        {"textured.obj", ObjBox(1, "gone.mtl"), "Textur „gone.png“ nicht gefunden"},
        {"cut.ply", cut, "die Datei endet vorzeitig: nur ihr Anfang wird gezeigt"},
        {"cut.stl", cutText, "die Datei endet vorzeitig: nur ihr Anfang wird gezeigt"},
        {"cut-binary.stl", ModelFiles::StlBinaryBox(1).chopped(100),
         "die Datei endet vorzeitig: nur ihr Anfang wird gezeigt"},
        {"cut.obj", ObjBox(1) + "v 1 2", "die Datei endet vorzeitig: nur ihr Anfang wird gezeigt"},
        // Reading a FIFO would wait for a writer until the time limit.
        {"beside-fifo.obj", ObjBox(1, "fifo.mtl"),
         "„fifo.mtl“ ist keine reguläre Datei, übergangen"},
    };
    for (const auto& [name, bytes, warning] : cases) {
        SCOPED_TRACE(name.toStdString());
        const QString path = Write(name, bytes);
        StderrCapture said;
        ASSERT_TRUE(Open(path)) << lastReason.toStdString();
        const QString line = QDir::toNativeSeparators(path) + ": " + warning;
        EXPECT_EQ(QString::fromStdString(said.Finish()), "twincam: " + line + "\n");
        EXPECT_TRUE(form->Notice()->isVisible());
        EXPECT_TRUE(form->Notice()->text().endsWith(line)) << form->Notice()->text().toStdString();
        EXPECT_EQ(form->ModelPath(), path);
    }
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
}

// Devices, FIFOs and sockets, also through a link, are refused at once and never opened: reading
// one would wait for a writer or never end.
TEST_F(Model, OnlyRegularFilesAreRead) {
    const QString fifo = folder.filePath("x.stl");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = folder.filePath("zero.obj");
    ASSERT_TRUE(QFile::link("/dev/zero", zero));
    const QString socketPath = folder.filePath("socket.ply");
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray socketName = QFile::encodeName(socketPath);
    ASSERT_LT(std::size_t(socketName.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketName.constData(), std::size_t(socketName.size()));
    ASSERT_EQ(::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    form->ModelLoader()->SetTimeLimit(60000);  // a read that waits would outlast the test's wait
    for (const QString& path : {fifo, zero, socketPath, QString("/dev/null")}) {
        SCOPED_TRACE(path.toStdString());
        StderrCapture quiet;
        EXPECT_FALSE(Open(path));
        quiet.Finish();
        EXPECT_EQ(lastReason, "keine reguläre Datei");
    }
    ::close(socket);
    UseLanguage("en");
    StderrCapture quiet;
    EXPECT_FALSE(Open(fifo));
    quiet.Finish();
    UseLanguage("de");
    EXPECT_EQ(lastReason, "not a regular file");
}

// A small file's import that hangs ends within seconds, a large file's gets longer; the memory
// an import may use follows the file's size too, never beyond what it may use at most.
TEST_F(Model, TheImportsLimitsFollowTheFilesSize) {
    UseShell(kHang);
    StderrCapture quiet;
    EXPECT_FALSE(Open(Write("box.obj", ObjBox(1))));
    quiet.Finish();
    EXPECT_EQ(lastReason, "nach 10 s nicht gelesen, abgebrochen");
#if !defined(__SANITIZE_ADDRESS__)  // the sanitizer's allocator takes no memory limit
    // A few hundred bytes that ask for 1.2 GB end at once, far below the machine's limit. (With
    // a face it is a mesh: a cloud's reader takes only the points a file holds.)
    UseProgram();
    StderrCapture refused;
    EXPECT_FALSE(Open(Write("greedy.ply",
                            "ply\nformat ascii 1.0\nelement vertex 100000000\n"
                            "property float x\nproperty float y\nproperty float z\n"
                            "element face 1\nproperty list uchar int vertex_indices\n"
                            "end_header\n0 0 0\n")));
    refused.Finish();
    EXPECT_EQ(lastReason, "braucht mehr Speicher, als der Import nutzen darf");
#endif
    EXPECT_EQ(TModelLoader::TimeLimitFor(std::int64_t(1) << 30), 120000);
    const std::uint64_t most = ImportMemoryLimit();
    EXPECT_LE(ImportMemoryLimit(10000), std::min<std::uint64_t>(most, std::uint64_t(1) << 30));
    EXPECT_GT(ImportMemoryLimit(std::int64_t(100) << 20), ImportMemoryLimit(10000));
    EXPECT_GT(ImportMemoryLimit(std::int64_t(4) << 20, true),
              ImportMemoryLimit(std::int64_t(4) << 20));
    EXPECT_LE(ImportMemoryLimit(std::int64_t(2) << 30), most);
}

// A crash, a hang or garbage from the importing process fails only that open.
TEST_F(Model, TheImportersFaultsFailOnlyTheOpen) {
    const QString path = Write("box.obj", ObjBox(1));
    form->ModelLoader()->SetTimeLimit(1500);
    const std::tuple<const char*, const char*> faults[] = {
        {kCrash, "der Import ist abgestürzt"},
        {kHang, "nach 1 s nicht gelesen, abgebrochen"},
        {kGarbage, "die Antwort des Imports ist beschädigt"},
    };
    for (const auto& [script, reason] : faults) {
        SCOPED_TRACE(script);
        UseShell(script);
        StderrCapture quiet;
        EXPECT_FALSE(Open(path));
        quiet.Finish();
        EXPECT_EQ(lastReason, reason);
        EXPECT_FALSE(form->ModelShown());
        EXPECT_FALSE(form->ModelLoading());
    }
    UseProgram();
    EXPECT_TRUE(Open(path)) << "the window goes on opening files";
}

// A slow open shows a progress bar below the views; Esc ends it without a word.
TEST_F(Model, EscEndsASlowOpenAndItsProgressBar) {
    UseShell(kHang);
    QSignalSpy failed(form.get(), &TForm1::ModelFailed);
    form->OpenModel(Write("box.obj", ObjBox(1)));
    EXPECT_FALSE(form->LoadProgress()->isVisible()) << "not for opens that end at once";
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->LoadProgress()->isVisible(); }, 3000));
    EXPECT_TRUE(form->ModelLoading());
    EXPECT_GE(form->LoadProgress()->y(), form->Panel1->geometry().bottom());
    // Its animation repaints the bar only: the views are not drawn again meanwhile.
    const std::uint64_t frames = form->FramesShown();
    ProcessEventsFor(500);
    EXPECT_EQ(form->FramesShown(), frames);
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_FALSE(form->ModelLoading());
    EXPECT_FALSE(form->LoadProgress()->isVisible());
    ProcessEventsFor(200);
    EXPECT_TRUE(failed.isEmpty());
    EXPECT_TRUE(boxes.isEmpty());
}

// A notice is said once on standard error and shows below the views for a while, not in a box;
// a second one while the first shows is added below it.
TEST_F(Model, ANoticeIsSaidOnceAndShowsBelowTheViewsForAWhile) {
    StderrCapture said;
    form->ShowNotice("first word");
    form->ShowNotice("second word");
    EXPECT_EQ(said.Finish(), "twincam: first word\ntwincam: second word\n");
    QLabel* notice = form->Notice();
    ASSERT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->text(), "first word\nsecond word");
    EXPECT_GT(notice->y(), form->Panel1->geometry().bottom());
    EXPECT_EQ(notice->width(), form->width());
    EXPECT_GE(notice->height(), 2 * notice->fontMetrics().height());
    EXPECT_TRUE(boxes.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !notice->isVisible(); }, 15000));
    form->ShowNotice("third word");
    EXPECT_EQ(notice->text(), "third word");
}

// --keep-units: the file's own coordinates.
TEST_F(Model, KeepUnitsLeavesTheFilesCoordinates) {
    form->KeepModelUnits(true);
    const auto before = Views();
    ASSERT_TRUE(Open(Write("far.obj", ObjBox(0.01))));
    const auto tiny = Views();
    // A box of 0.02 units is a speck; fitted it would fill the cube.
    EXPECT_LT(DifferentPixels(before.first, tiny.first),
              tiny.first.Width() * tiny.first.Height() / 50);
}

}  // namespace

namespace {

// F frames the model where it is: its bounding sphere's centre becomes the point of rotation.
TEST_F(Model, FFramesTheModelNotTheCube) {
    form->KeepModelUnits(true);
    ASSERT_TRUE(Open(Write("aside.obj",
                           "v 29 -1 -1\nv 31 -1 -1\nv 30 1 -1\nv 30 0 1\n"
                           "f 1 2 3\nf 1 2 4\nf 2 3 4\nf 3 1 4\n")));
    QTest::keyClick(form.get(), Qt::Key_F);
    for (const TCamera* camera : {form->CameraLeft, form->CameraRight}) {
        EXPECT_NEAR(camera->PointOfRotation.x, 30, 1e-9);
        EXPECT_NEAR(camera->PointOfRotation.y, 0, 1e-9);
        EXPECT_NEAR(camera->PointOfRotation.z, 0, 1e-9);
    }
}

}  // namespace

namespace {

// A model opened while start-up's idle work (mipmaps, glyphs) still runs stays when it ends.
TEST(ModelAtStart, AModelOpenedBeforeTheIdleWorkEndsStays) {
    TForm1 form;
    form.Timer1->stop();
    form.ModelLoader()->SetImporter(QString(TWINCAM_BINARY_DIR) + "/twincam",
                                    {TModelLoader::ImportOption()});
    QTemporaryDir folder;
    QFile file(folder.filePath("box.obj"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(ObjBox(1));
    file.close();
    QSignalSpy opened(&form, &TForm1::ModelOpened);
    // The idle work starts with the first frame on screen: before the window shows, it waits.
    form.OpenModel(file.fileName());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, 30000));
    ASSERT_TRUE(form.DeferredWorkPending());
    ASSERT_TRUE(ShowWithBothViews(form));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.DeferredWorkPending(); }, 30000));
    ProcessEventsFor(300);  // the idle timer's last turn, which finds nothing left
    EXPECT_TRUE(form.ModelShown());
    form.FormPaint();
    const FrontBuffer left(form.DCLeft, form.RCLeft);
    // The fitted box fills the wire cube: grey over a good part of the view.
    const int grey =
        left.Count([](TRgb p) { return p.r == p.g && p.g == p.b && p.r > 30 && p.r < 250; });
    EXPECT_GT(grey, left.Width() * left.Height() / 10);
}

}  // namespace
