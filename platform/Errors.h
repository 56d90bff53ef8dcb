#pragma once

#include <QString>

#include <functional>
#include <stdexcept>

// An error raised by a handler; its text is shown to the user as it stands.
class TRaisedError : public std::runtime_error {
  public:
    explicit TRaisedError(const QString& message);
    QString Message() const;
};

[[noreturn]] void Raise(const QString& message);

class QWidget;

// Shows a raised message in the standard error box (or hands it to the installed sink); a box
// with a parent opens over that window and gives the focus back to it when closed.
void ReportError(const QString& message, QWidget* parent = nullptr);

// Tests replace the error box with a sink of their own; an empty function restores the box.
using TErrorSink = std::function<void(const QString&)>;
TErrorSink SetErrorSink(TErrorSink sink);

// Writes "twincam: " and the text as one line to standard error.
void SayOnStandardError(const QString& text);

// While start-up runs, what an error box or a message box says is also one line on standard
// error: without fonts a box shows empty squares, and it may open where nobody looks.
void EchoStartUpReports(bool on);
bool EchoingStartUpReports();

// Runs a handler; whatever it raises is reported (over parent, if given) and the program goes on.
void RunGuarded(const std::function<void()>& handler, QWidget* parent = nullptr);
