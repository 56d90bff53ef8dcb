#include "bench/BenchSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <memory>

#include "app/Unit1.h"

namespace {
std::unique_ptr<TForm1> shownForm;
}

TForm1& ShownForm() {
    if (!shownForm) {
        shownForm = std::make_unique<TForm1>();
        shownForm->Timer1->stop();
        shownForm->show();
        QElapsedTimer waited;
        waited.start();
        while (!(IsExposed(shownForm->DCLeft) && IsExposed(shownForm->DCRight)) &&
               waited.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    }
    return *shownForm;
}

void ReleaseShownForm() {
    shownForm.reset();
}
