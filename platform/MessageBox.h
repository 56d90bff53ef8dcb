#pragma once

#include <QString>

#include <functional>

// A modal message box with the caption, the text and an OK button (or the installed sink).
void ShowMessageBox(const QString& caption, const QString& text);

// Tests replace the message box with a sink of their own; an empty function restores the box.
using TMessageBoxSink = std::function<void(const QString& caption, const QString& text)>;
TMessageBoxSink SetMessageBoxSink(TMessageBoxSink sink);
