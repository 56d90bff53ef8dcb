/*
 * Asks the X server for visibility events on chosen windows and passes them to the matching
 * surfaces. WatchVisibility enters the window in the filter's map and extends its event mask; the
 * filter then looks up incoming visibility events by window id. The map holds plain pointers, so a
 * surface must be forgotten before it is destroyed.
 */
#include "platform/WindowVisibility.h"

#include "platform/GLSurface.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <map>

namespace {

xcb_connection_t* X11Connection() {
    // Null without an application object or on a platform other than X11, which turns both public
    // functions into no-ops.
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                                   : nullptr;
    return x11 != nullptr ? x11->connection() : nullptr;
}

// The application's one filter: visibility events of the watched windows go to their surfaces.
class TVisibilityFilter : public QAbstractNativeEventFilter {
  public:
    static TVisibilityFilter& Instance() {
        static auto* filter = [] {
            auto* made = new TVisibilityFilter;  // kept to the end, like the application's own
            qGuiApp->installNativeEventFilter(made);
            return made;
        }();
        return *filter;
    }

    void Watch(xcb_window_t window, GLSurface* surface) { surfaces_[window] = surface; }
    void Forget(GLSurface* surface) {
        // Searches by surface, so no window id is needed and entries under earlier ids go as well.
        std::erase_if(surfaces_, [surface](const auto& entry) { return entry.second == surface; });
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t") {
            return false;
        }
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit marks events that a client sent with SendEvent; it is masked off to leave
        // the type.
        if ((event->response_type & 0x7f) != XCB_VISIBILITY_NOTIFY) {
            return false;
        }
        const auto* visibility = static_cast<const xcb_visibility_notify_event_t*>(message);
        const auto found = surfaces_.find(visibility->window);
        if (found != surfaces_.end()) {
            // A partly covered window counts as not obscured.
            found->second->SetFullyObscured(visibility->state == XCB_VISIBILITY_FULLY_OBSCURED);
        }
        return false;  // Qt may want it too
    }

  private:
    std::map<xcb_window_t, GLSurface*> surfaces_;
};

}  // namespace

void WatchVisibility(GLSurface* surface) {
    xcb_connection_t* connection = X11Connection();
    // The handle is tested first because winId() would create a missing native window.
    if (connection == nullptr || surface->handle() == nullptr) {
        return;
    }
    const auto window = static_cast<xcb_window_t>(surface->winId());
    // Added to the events Qt asks for, which stay as they are.
    const xcb_get_window_attributes_cookie_t cookie = xcb_get_window_attributes(connection, window);
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(connection, cookie, nullptr);
    if (attributes == nullptr) {
        return;
    }
    const uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_VISIBILITY_CHANGE;
    std::free(attributes);
    // Entered before the mask changes, so that the first event already finds its surface.
    TVisibilityFilter::Instance().Watch(window, surface);
    xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &mask);
    // xcb only queues requests; the flush sends the change now.
    xcb_flush(connection);
}

void ForgetVisibility(GLSurface* surface) {
    if (X11Connection() != nullptr) {
        TVisibilityFilter::Instance().Forget(surface);
    }
}
