#include "platform/MessageBox.h"

#include <QMessageBox>

#include <utility>

namespace {

TMessageBoxSink& Sink() {
    static TMessageBoxSink sink;
    return sink;
}

}  // namespace

void ShowMessageBox(const QString& caption, const QString& text) {
    if (Sink()) {
        Sink()(caption, text);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok);
    box.exec();
}

TMessageBoxSink SetMessageBoxSink(TMessageBoxSink sink) {
    return std::exchange(Sink(), std::move(sink));
}
