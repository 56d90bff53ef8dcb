#pragma once

// Input as the program's commands see it, free of any toolkit type: window-system key numbers,
// the modifier bit set and the mouse buttons. KeyMapping turns Qt's events into these.

// Modifier keys held during an input event: bit 0 Shift, bit 1 ALT.
using TShiftState = unsigned;
constexpr TShiftState ssShift = 1, ssAlt = 2;

enum class TMouseButton { mbLeft, mbRight, mbMiddle };

// Key numbers as the window system gives them: letters by their upper-case code, digits 48-57.
constexpr int KeyBackspace = 8;
constexpr int KeyTab = 9;
constexpr int KeyReturn = 13;
constexpr int KeyShift = 16;
constexpr int KeyControl = 17;
constexpr int KeyAlt = 18;
constexpr int KeyEscape = 27;
constexpr int KeySpace = 32;
constexpr int KeyPageUp = 33;
constexpr int KeyPageDown = 34;
constexpr int KeyEnd = 35;
constexpr int KeyHome = 36;
constexpr int KeyLeft = 37;
constexpr int KeyUp = 38;
constexpr int KeyRight = 39;
constexpr int KeyDown = 40;
constexpr int KeyInsert = 45;
constexpr int KeyDelete = 46;
constexpr int Key0 = 48;
constexpr int KeyA = 65;
constexpr int KeyB = 66;
constexpr int KeyC = 67;
constexpr int KeyD = 68;
constexpr int KeyE = 69;
constexpr int KeyF = 70;
constexpr int KeyH = 72;
constexpr int KeyI = 73;
constexpr int KeyK = 75;
constexpr int KeyL = 76;
constexpr int KeyM = 77;
constexpr int KeyO = 79;
constexpr int KeyP = 80;
constexpr int KeyQ = 81;  // "Querschnitt"
constexpr int KeyR = 82;
constexpr int KeyS = 83;
constexpr int KeyU = 85;
constexpr int KeyV = 86;
constexpr int KeyW = 87;
constexpr int KeyX = 88;
constexpr int KeyY = 89;
constexpr int KeyZ = 90;
constexpr int KeyF1 = 112;
constexpr int KeyF5 = 116;
// The keys that give '+' and '-' (on the keypad as well).
constexpr int KeyPlus = 187;
constexpr int KeyMinus = 189;
// The key that gives '?' on a US keyboard.
constexpr int KeyQuestion = 191;
