/*
 * Holds the two translations from Qt's keyboard values to plain numbers against tables of expected
 * pairs: VirtualKeyCode for single keys and ShiftStateBits for sets of modifiers.
 */
#include <gtest/gtest.h>

#include "platform/KeyMapping.h"

TEST(KeyMapping, QtKeysBecomeWindowSystemKeyNumbers) {
    const struct {
        int qtKey;
        int code;
    } cases[] = {
        {Qt::Key_PageUp, 33},
        {Qt::Key_PageDown, 34},
        {Qt::Key_End, 35},
        {Qt::Key_Home, 36},
        {Qt::Key_Left, 37},
        {Qt::Key_Up, 38},
        {Qt::Key_Right, 39},
        {Qt::Key_Down, 40},
        {Qt::Key_0, 48},
        {Qt::Key_9, 57},
        {Qt::Key_A, 65},
        {Qt::Key_Z, 90},
        {Qt::Key_Shift, 16},
        {Qt::Key_Control, 17},
        {Qt::Key_Alt, 18},
        {Qt::Key_Space, 32},
        {Qt::Key_F1, 112},
        {Qt::Key_F12, 123},
        {Qt::Key_Escape, 27},
        // Keys with no number of their own.
        {Qt::Key_Exclam, 0},
        {Qt::Key_Adiaeresis, 0},
        {Qt::Key_unknown, 0},
    };
    // A wrong row does not end the loop, so one run reports all of them; the key is printed in
    // hex, as Qt writes its key constants.
    for (const auto& c : cases) {
        EXPECT_EQ(VirtualKeyCode(c.qtKey), c.code) << "Qt key " << std::hex << c.qtKey;
    }
}

TEST(KeyMapping, ShiftAndAltOrCtrlReachTheBitSet) {
    // Alt and Ctrl share one bit, so they must be combined and not added: Ctrl with Alt stays 2,
    // Shift with Ctrl gives 1 + 2 = 3.
    const struct {
        Qt::KeyboardModifiers modifiers;
        unsigned bits;
    } cases[] = {
        {Qt::NoModifier, 0},
        {Qt::ShiftModifier, 1},
        {Qt::AltModifier, 2},
        {Qt::ShiftModifier | Qt::AltModifier, 3},
        {Qt::MetaModifier | Qt::KeypadModifier, 0},
        {Qt::ControlModifier, 2},
        {Qt::ControlModifier | Qt::AltModifier, 2},
        {Qt::ShiftModifier | Qt::ControlModifier, 3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShiftStateBits(c.modifiers), c.bits);
    }
}
