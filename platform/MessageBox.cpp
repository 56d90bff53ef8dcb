/*
 * Shows a modal message, or hands caption and text to a replaceable function so that a run needs
 * no dialog.
 */
#include "platform/MessageBox.h"

#include <QMessageBox>

#include <utility>

#include "platform/Errors.h"

namespace {

TMessageBoxSink& Sink() {
    static TMessageBoxSink sink;
    return sink;
}

}  // namespace

void ShowMessageBox(const QString& caption, const QString& text) {
    if (EchoingStartUpReports()) {
        SayOnStandardError(caption + ": " + text);
    }
    if (Sink()) {
        Sink()(caption, text);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok);
    box.exec();
}

TMessageBoxSink SetMessageBoxSink(TMessageBoxSink sink) {
    // The previous sink is returned, so the caller can put it back later.
    return std::exchange(Sink(), std::move(sink));
}
