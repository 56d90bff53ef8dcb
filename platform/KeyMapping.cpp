#include "platform/KeyMapping.h"

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<int, int>, 19> kNamedKeys{{
    {Qt::Key_Backspace, 8}, {Qt::Key_Tab, 9},      {Qt::Key_Return, 13},   {Qt::Key_Enter, 13},
    {Qt::Key_Shift, 16},    {Qt::Key_Control, 17}, {Qt::Key_Alt, 18},      {Qt::Key_Escape, 27},
    {Qt::Key_Space, 32},    {Qt::Key_PageUp, 33},  {Qt::Key_PageDown, 34}, {Qt::Key_End, 35},
    {Qt::Key_Home, 36},     {Qt::Key_Left, 37},    {Qt::Key_Up, 38},       {Qt::Key_Right, 39},
    {Qt::Key_Down, 40},     {Qt::Key_Insert, 45},  {Qt::Key_Delete, 46},
}};

}  // namespace

int VirtualKeyCode(int qtKey) {
    // Qt names digits and letters by their ASCII code, letters in upper case.
    if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)) {
        return qtKey;
    }
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) {
        return 112 + (qtKey - Qt::Key_F1);
    }
    for (const auto& [qt, code] : kNamedKeys) {
        if (qt == qtKey) {
            return code;
        }
    }
    return 0;
}

unsigned ShiftStateBits(Qt::KeyboardModifiers modifiers) {
    unsigned bits = 0;
    if (modifiers & Qt::ShiftModifier) {
        bits |= kShiftBit;
    }
    // Ctrl stands in for Alt, which most window managers keep for dragging windows.
    if (modifiers & (Qt::AltModifier | Qt::ControlModifier)) {
        bits |= kAltBit;
    }
    return bits;
}
