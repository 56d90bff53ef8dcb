// Opening model files: read in a child process, shown in both views, every failure said.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

#include "app/Unit1.h"
#include "model/ModelLoader.h"
#include "tests/TestSupport.h"

namespace {

const char* const kBoxObj = R"(mtllib box.mtl
usemtl orange
v -5 -5 -5
v 5 -5 -5
v 5 5 -5
v -5 5 -5
v -5 -5 5
v 5 -5 5
v 5 5 5
v -5 5 5
f 1 3 2
f 1 4 3
f 5 6 7
f 5 7 8
f 1 2 6
f 1 6 5
f 4 8 7
f 4 7 3
f 1 5 8
f 1 8 4
f 2 3 7
f 2 7 6
)";

const char* const kBoxMtl = "newmtl orange\nKd 1.0 0.5 0.0\n";

class Model : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        form = std::make_unique<TForm1>();
        form->Timer1->stop();
        form->ModelLoader()->SetImporter(QString(TWINCAM_BINARY_DIR) + "/twincam",
                                         {TModelLoader::ImportOption()});
        ASSERT_TRUE(ShowWithBothViews(*form));
    }

    QString Write(const QString& name, const QByteArray& bytes) {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QTemporaryDir folder;
    std::unique_ptr<TForm1> form;
};

TEST_F(Model, AnObjShowsInBothViews) {
    Write("box.mtl", kBoxMtl);
    const QString path = Write("box.obj", kBoxObj);
    QSignalSpy opened(form.get(), &TForm1::ModelOpened);
    QSignalSpy failed(form.get(), &TForm1::ModelFailed);
    form->OpenModel(path);
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened.size() + failed.size() > 0; }, 20000));
    ASSERT_EQ(failed.size(), 0) << failed.first().at(1).toString().toStdString();
    EXPECT_TRUE(form->ModelShown());
    EXPECT_EQ(form->windowTitle(), "box.obj - Form1");
    // Orange from the file's material, in both views.
    form->FormPaint();
    for (const auto& [dc, rc] :
         {std::pair{form->DCLeft, form->RCLeft}, std::pair{form->DCRight, form->RCRight}}) {
        const FrontBuffer view(dc, rc);
        EXPECT_GT(view.Count([](TRgb p) { return p.r > 2 * p.b + 40 && p.g > p.b + 20; }),
                  view.Width() * view.Height() / 20);
    }
}

}  // namespace
