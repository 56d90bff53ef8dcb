#pragma once

#include <Qt>

// Window-system key numbers as the program's commands use them (letters by their
// upper-case code, digits 48-57, Page Up 33 ... Down 40); 0 for a key without one.
int VirtualKeyCode(int qtKey);

// Modifier bit set: bit 0 Shift, bit 1 ALT, which Ctrl sets as well; other modifiers are dropped.
constexpr unsigned kShiftBit = 1;
constexpr unsigned kAltBit = 2;
unsigned ShiftStateBits(Qt::KeyboardModifiers modifiers);
