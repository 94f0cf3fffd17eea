#pragma once

struct wl_display;

namespace quillon::wayland {

// The connection Qt draws our windows through; nullptr when Qt does not run on Wayland.
wl_display* qtWaylandDisplay();

// Returns once the desktop has handled every request our windows sent so far (hidden windows
// included): its answer to a sync comes after them. False when there is no connection or it broke.
bool desktopHandledOurRequests();

}  // namespace quillon::wayland
