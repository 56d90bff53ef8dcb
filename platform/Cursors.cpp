/*
 * Keeps image cursors in numbered slots and shows the chosen one over the whole application
 * through Qt's stack of override cursors. Registering fills a slot, and setting a slot then
 * pushes, replaces or pops a single stack entry. The slot now showing is remembered between calls,
 * because it decides which of the three is due.
 */
#include "platform/Cursors.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPixmap>

#include <array>
#include <cstring>
#include <optional>

namespace {

struct TCursorResource {
    const char* name;
    int hotX;
    int hotY;
};

constexpr std::array<TCursorResource, 3> kResources{{
    {"MOVE", 15, 15},
    {"ROTATE", 15, 14},
    {"SELECT", 7, 2},
}};

// An empty optional marks a slot not registered; slot 0 stays empty, since registration refuses
// it.
std::array<std::optional<QCursor>, kCursorSlots> cursorSlots;
int currentSlot = kCursorDefault;

const TCursorResource* FindResource(const char* name) {
    for (const auto& resource : kResources) {
        if (std::strcmp(resource.name, name) == 0) {
            return &resource;
        }
    }
    return nullptr;
}

}  // namespace

bool RegisterApplicationCursor(int slot, const char* resourceName) {
    const TCursorResource* resource = FindResource(resourceName);
    if (slot <= kCursorDefault || slot >= kCursorSlots || resource == nullptr) {
        return false;
    }
    const QPixmap image(QString(":/resources/%1.xpm").arg(resourceName));
    if (image.isNull()) {
        return false;
    }
    cursorSlots[slot] = QCursor(image, resource->hotX, resource->hotY);
    return true;
}

void SetApplicationCursor(int slot) {
    // A slot out of range or not registered falls back to the default cursor.
    const bool wanted =
        slot > kCursorDefault && slot < kCursorSlots && cursorSlots[slot].has_value();
    const int next = wanted ? slot : kCursorDefault;
    // Slots 0, 1, 3, 0 in turn push, change and pop. A second push for 3 would leave cursor 1
    // showing after the return to 0.
    if (next == kCursorDefault) {
        if (currentSlot != kCursorDefault) {
            QGuiApplication::restoreOverrideCursor();
        }
    } else if (currentSlot == kCursorDefault) {
        QGuiApplication::setOverrideCursor(*cursorSlots[next]);
    } else {
        QGuiApplication::changeOverrideCursor(*cursorSlots[next]);
    }
    currentSlot = next;
}

int ApplicationCursor() {
    return currentSlot;
}
