#pragma once

#include <Qt>

#include <optional>

#include "platform/InputCodes.h"

// Window-system key numbers as the program's commands use them (letters by their
// upper-case code, digits 48-57, Page Up 33 ... Down 40); 0 for a key without one.
int VirtualKeyCode(int qtKey);

// The program's mouse button for Qt's: left, right, middle; none for any other.
std::optional<TMouseButton> MouseButtonOf(Qt::MouseButton button);

// Modifier bit set (ssShift, ssAlt); Ctrl sets ssAlt as well, other modifiers are dropped.
TShiftState ShiftStateBits(Qt::KeyboardModifiers modifiers);
