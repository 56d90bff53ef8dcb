/*
 * Carries an error's text from the place that raises it to the user: Raise throws, RunGuarded
 * catches around a handler, and ReportError sends the text to the installed sink or else to a
 * message box. While the echo is on, the text also goes to standard error first.
 */
#include "platform/Errors.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QRegularExpression>

#include <cstdio>
#include <utility>

namespace {

// A static inside a function is built at first use, so reporting does not depend on the order in
// which files initialise their globals.
TErrorSink& Sink() {
    static TErrorSink sink;
    return sink;
}

bool& Echo() {
    static bool echo = false;
    return echo;
}

}  // namespace

TRaisedError::TRaisedError(const QString& message) : std::runtime_error(message.toStdString()) {}

QString TRaisedError::Message() const {
    return QString::fromStdString(what());
}

void Raise(const QString& message) {
    throw TRaisedError(message);
}

void SayOnStandardError(const QString& text) {
    QString line = text;
    // A run of line breaks becomes one space, so "a\r\n\nb" is written as "a b".
    line.replace(QRegularExpression("[\\r\\n]+"), " ");
    std::fputs(("twincam: " + line.trimmed() + "\n").toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

void EchoStartUpReports(bool on) {
    Echo() = on;
}

bool EchoingStartUpReports() {
    return Echo();
}

void ReportError(const QString& message, QWidget* parent) {
    if (Echo()) {
        SayOnStandardError(message);
    }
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

// Returns the sink that was installed before, so that the caller can put it back.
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
