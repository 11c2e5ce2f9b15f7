#pragma once

// Whether the window system shows a translucent window over what lies under
// it: a compositing manager runs (always under Wayland; on X11 when one owns
// the screen's compositing selection). False where none runs or the window
// system cannot tell (offscreen), so that a window then paints every pixel of
// its own.
bool WindowSystemComposites();
