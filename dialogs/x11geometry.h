// Where a window of another process is on an X11 screen, for centring a dialog on it.
#pragma once

#include <QRect>
#include <cstdint>
#include <optional>

namespace Velna::Dlg {

// The window's outer rectangle in screen coordinates; nothing when the platform is not X11 or
// the window does not exist.
std::optional<QRect> ForeignWindowGeometry(uint64_t window);

}  // namespace Velna::Dlg
