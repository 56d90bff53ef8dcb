#pragma once

#include "platform/GLPlatform.h"

class QWindow;

// For tests and benchmarks only: the native window behind a surface, which QTest sends mouse
// events to and the window system's picture is read from. The program itself never needs it.
QWindow* NativeWindowOf(TDeviceContext dc);
