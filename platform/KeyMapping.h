#pragma once

#include <Qt>

#include "platform/InputCodes.h"

// Window-system key numbers as the program's commands use them (letters by their
// upper-case code, digits 48-57, Page Up 33 ... Down 40); 0 for a key without one.
int VirtualKeyCode(int qtKey);

// Modifier bit set (ssShift, ssAlt); Ctrl sets ssAlt as well, other modifiers are dropped.
TShiftState ShiftStateBits(Qt::KeyboardModifiers modifiers);
