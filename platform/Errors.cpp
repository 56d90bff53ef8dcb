#include "platform/Errors.h"

#include <QCoreApplication>
#include <QMessageBox>

#include <utility>

namespace {

TErrorSink& Sink() {
    static TErrorSink sink;
    return sink;
}

}  // namespace

TRaisedError::TRaisedError(const QString& message) : std::runtime_error(message.toStdString()) {}

QString TRaisedError::Message() const {
    return QString::fromStdString(what());
}

void Raise(const QString& message) {
    throw TRaisedError(message);
}

void ReportError(const QString& message, QWidget* parent) {
    if (Sink()) {
        Sink()(message);
        return;
    }
    // Events keep coming while the box is open; a failure that repeats with every frame
    // must not stack up boxes inside each other.
    static bool boxOpen = false;
    if (boxOpen) {
        return;
    }
    boxOpen = true;
    QMessageBox::critical(parent, QCoreApplication::applicationName(), message);
    boxOpen = false;
}

TErrorSink SetErrorSink(TErrorSink sink) {
    return std::exchange(Sink(), std::move(sink));
}

void RunGuarded(const std::function<void()>& handler, QWidget* parent) {
    try {
        handler();
    } catch (const std::exception& e) {
        ReportError(QString::fromStdString(e.what()), parent);
    }
}
