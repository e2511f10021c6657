/*
 * Asks the X server where a window is, over a short-lived xcb connection that is closed on every
 * way out. The size comes from the geometry reply and the position from a second request that
 * needs the root window named in the first. A step that fails gives nullopt.
 */
#include "dialogs/x11geometry.h"

#include <QGuiApplication>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace Velna::Dlg {
namespace {

struct ConnectionCloser {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
struct ReplyFree {
    void operator()(void* reply) const { std::free(reply); }
};
template <class T>
using Reply = std::unique_ptr<T, ReplyFree>;

}  // namespace

std::optional<QRect> ForeignWindowGeometry(uint64_t window) {
    // X11 window ids have 32 bits: a larger value would be cut by the cast below and could name a
    // different window.
    if (window == 0 || window > UINT32_MAX || QGuiApplication::platformName() != QLatin1String("xcb"))
        return std::nullopt;
    // A connection of our own, to the display Qt uses, keeps Qt's connection out of this.
    std::unique_ptr<xcb_connection_t, ConnectionCloser> connection(xcb_connect(nullptr, nullptr));
    // xcb_connect returns an object even when it fails, so the null test alone would miss an
    // unreachable display.
    if (!connection || xcb_connection_has_error(connection.get()))
        return std::nullopt;
    const xcb_window_t id = static_cast<xcb_window_t>(window);
    Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection.get(), xcb_get_geometry(connection.get(), id), nullptr));
    if (!geometry)
        return std::nullopt;
    // The x and y of the geometry reply are relative to the parent, often a window manager's
    // frame. Translating the point (0, 0) to the root window gives screen coordinates instead.
    Reply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
        connection.get(), xcb_translate_coordinates(connection.get(), id, geometry->root, 0, 0), nullptr));
    if (!origin)
        return std::nullopt;
    return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
}

}  // namespace Velna::Dlg
