#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>

#include "platform/Application.h"
#include "platform/Errors.h"
#include "platform/MessageBox.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Settings of its own: no test sees another's remembered choices, none writes the user's.
    const QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    TApplication::PrepareEnvironment();
    TApplication application(argc, argv);
    // Every test process has a display of its own: the pointer is parked in a corner no window
    // reaches, so that no real enter or leave cuts into the events a test sends.
    QCursor::setPos(QGuiApplication::primaryScreen()->geometry().bottomRight());
    // An error box would wait for a click that never comes: an unexpected report fails the test.
    SetErrorSink([](const QString& message) {
        ADD_FAILURE() << "unexpected error report: " << message.toStdString();
    });
    SetMessageBoxSink([](const QString& caption, const QString& text) {
        ADD_FAILURE() << "unexpected message box: " << caption.toStdString() << ": "
                      << text.toStdString();
    });
    return RUN_ALL_TESTS();
}
