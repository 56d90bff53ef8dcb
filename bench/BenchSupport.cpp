#include "bench/BenchSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWindow>

#include <memory>

#include "app/Unit1.h"
#include "platform/Panel.h"
#include "platform/TestHooks.h"

namespace {
std::unique_ptr<TForm1> shownForm;
}

namespace {

void WaitUntilBothViewsShow(TForm1& form) {
    QElapsedTimer waited;
    waited.start();
    while (!(IsExposed(form.DCLeft) && IsExposed(form.DCRight)) && waited.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

}  // namespace

TForm1& ShownForm() {
    if (!shownForm) {
        shownForm = std::make_unique<TForm1>();
        shownForm->Timer1->stop();
        shownForm->show();
        WaitUntilBothViewsShow(*shownForm);
        // What start-up leaves for idle time would run between the measured frames.
        shownForm->FinishDeferredWork();
    }
    return ShownFormAt(TForm1::kClientWidth, TForm1::kClientHeight);
}

TForm1& ShownFormAt(int width, int height) {
    if (!shownForm) {
        ShownForm();
    }
    if (shownForm->size() != QSize(width, height)) {
        shownForm->resize(width, height);
        QElapsedTimer waited;
        waited.start();
        while (NativeWindowOf(shownForm->DCLeft)->height() != shownForm->Panel1->height() &&
               waited.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    }
    WaitUntilBothViewsShow(*shownForm);
    QCoreApplication::processEvents();
    return *shownForm;
}

void ReleaseShownForm() {
    shownForm.reset();
}
