#include "platform/KeyMapping.h"

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<int, int>, 23> kNamedKeys{{
    {Qt::Key_Backspace, KeyBackspace},
    {Qt::Key_Tab, KeyTab},
    {Qt::Key_Return, KeyReturn},
    {Qt::Key_Enter, KeyReturn},
    {Qt::Key_Shift, KeyShift},
    {Qt::Key_Control, KeyControl},
    {Qt::Key_Alt, KeyAlt},
    {Qt::Key_Escape, KeyEscape},
    {Qt::Key_Space, KeySpace},
    {Qt::Key_PageUp, KeyPageUp},
    {Qt::Key_PageDown, KeyPageDown},
    {Qt::Key_End, KeyEnd},
    {Qt::Key_Home, KeyHome},
    {Qt::Key_Left, KeyLeft},
    {Qt::Key_Up, KeyUp},
    {Qt::Key_Right, KeyRight},
    {Qt::Key_Down, KeyDown},
    {Qt::Key_Insert, KeyInsert},
    {Qt::Key_Delete, KeyDelete},
    {Qt::Key_Question, KeyQuestion},
    // '+' is Shift with '=' on a US keyboard: the unshifted key does as well.
    {Qt::Key_Plus, KeyPlus},
    {Qt::Key_Equal, KeyPlus},
    {Qt::Key_Minus, KeyMinus},
}};

}  // namespace

int VirtualKeyCode(int qtKey) {
    // Qt names digits and letters by their ASCII code, letters in upper case.
    if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)) {
        return qtKey;
    }
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) {
        return KeyF1 + (qtKey - Qt::Key_F1);
    }
    for (const auto& [qt, code] : kNamedKeys) {
        if (qt == qtKey) {
            return code;
        }
    }
    return 0;
}

std::optional<TMouseButton> MouseButtonOf(Qt::MouseButton button) {
    switch (button) {
        case Qt::LeftButton:
            return TMouseButton::mbLeft;
        case Qt::RightButton:
            return TMouseButton::mbRight;
        case Qt::MiddleButton:
            return TMouseButton::mbMiddle;
        default:
            return std::nullopt;
    }
}

TShiftState ShiftStateBits(Qt::KeyboardModifiers modifiers) {
    TShiftState bits = 0;
    if (modifiers & Qt::ShiftModifier) {
        bits |= ssShift;
    }
    // Ctrl stands in for Alt, which most window managers keep for dragging windows.
    if (modifiers & (Qt::AltModifier | Qt::ControlModifier)) {
        bits |= ssAlt;
    }
    return bits;
}
