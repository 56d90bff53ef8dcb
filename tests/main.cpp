#include <gtest/gtest.h>

#include "platform/Application.h"
#include "platform/Errors.h"
#include "platform/MessageBox.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    TApplication::PrepareEnvironment();
    TApplication application(argc, argv);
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
