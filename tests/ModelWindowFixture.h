#pragma once

// A shown window whose models are read by the built program, as it reads them for itself, in a
// folder of the test's own; what a message box would say is collected instead of shown.
#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include "app/Unit1.h"
#include "model/ModelLoader.h"
#include "platform/MessageBox.h"
#include "tests/TestSupport.h"

class ModelWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        previousSink =
            SetMessageBoxSink([this](const QString&, const QString& text) { boxes << text; });
        form = std::make_unique<TForm1>();
        form->Timer1->stop();
        UseProgram();
        ASSERT_TRUE(ShowWithBothViews(*form));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !form->RenderPending(); }));
    }
    void TearDown() override {
        form.reset();
        SetMessageBoxSink(previousSink);
    }

    void UseProgram() {
        form->ModelLoader()->SetImporter(QString(TWINCAM_BINARY_DIR) + "/twincam",
                                         {TModelLoader::ImportOption()});
    }

    QString Write(const QString& name, const QByteArray& bytes) {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // Starts an open (or a reload) and waits until it ended; true when the model shows.
    bool WaitForOpen(const std::function<void()>& start, const QString& what = "the open") {
        QSignalSpy opened(form.get(), &TForm1::ModelOpened);
        QSignalSpy failed(form.get(), &TForm1::ModelFailed);
        start();
        if (!QTest::qWaitFor([&] { return opened.size() + failed.size() > 0; }, 30000)) {
            ADD_FAILURE() << what.toStdString() << " never ended";
            return false;
        }
        if (!failed.isEmpty()) {
            lastReason = failed.first().at(1).toString();
        }
        return opened.size() == 1;
    }
    bool Open(const QString& path) {
        return WaitForOpen([&] { form->OpenModel(path); }, "the open of " + path);
    }

    QTemporaryDir folder;
    std::unique_ptr<TForm1> form;
    TMessageBoxSink previousSink;
    QStringList boxes;
    QString lastReason;
};
