#pragma once

// Application-wide cursor: slot 0 is the system's default, 1-3 hold registered cursors
// that then show over every window of the program.
constexpr int kCursorDefault = 0;
// The slots the main window fills with "MOVE", "ROTATE" and "SELECT".
constexpr int kCursorMove = 1;
constexpr int kCursorRotate = 2;
constexpr int kCursorSelect = 3;
constexpr int kCursorSlots = 4;

// Loads the cursor resource of this name ("MOVE", "ROTATE", "SELECT") into a slot (1-3).
// False when there is no such resource.
bool RegisterApplicationCursor(int slot, const char* resourceName);
void SetApplicationCursor(int slot);
int ApplicationCursor();
