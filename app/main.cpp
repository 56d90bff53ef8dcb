#include <memory>

#include "app/Unit1.h"
#include "platform/Application.h"

int main(int argc, char** argv) {
    TApplication::PrepareEnvironment();
    TApplication application(argc, argv);
    auto Form1 = std::make_unique<TForm1>();
    Form1->show();
    const int result = application.exec();
    Form1.reset();
    return result;
}
