/*
 * Hands out the surface pointer as its QWindow base, ownership unchanged.
 */
#include "platform/TestHooks.h"

#include "platform/GLSurface.h"

QWindow* NativeWindowOf(TDeviceContext dc) {
    return dc;
}
