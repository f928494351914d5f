#pragma once

#include "platform/xrandrconfig.h"

#include <optional>

struct _XDisplay;

// The display-mode switches that Kestrunes hold on one X server, kept on the server itself, so
// that every Kestrune on the display sees them however it reached the server and whoever runs it
// (kestrune --new-instance, another user's, another runtime folder). Each guard of a switch
// (xrandrguard/) holds a window of its own there, never shown, that records the configuration
// from before the display's first switch and, once its Kestrune has switched, the one it switched
// to. The window goes with the guard's connection, so a holder goes with its guard, however that
// ends. A Kestrune that switches while another holds the display so records the configuration
// from before the first switch, never a switched one, and only the last holder to let go puts
// that back. Every function here but ServerGrab's own needs the server grabbed (ServerGrab), so
// that no two Kestrunes decide at once.

// The configuration from before the display's first switch as a holder other than the window
// records it; empty when no other holds the display.
std::optional<ScreenConfiguration> HeldConfiguration(_XDisplay* display, unsigned long own = 0);

// Makes a window on the connection that holds the display, recording the configuration from
// before its first switch; 0 when it cannot be made.
unsigned long BecomeHolder(_XDisplay* display, const ScreenConfiguration& before);

// The configuration from before the first switch that the window records; empty once it has let
// go, or when the window is gone.
std::optional<ScreenConfiguration> RecordOf(_XDisplay* display, unsigned long window);

// Records in the holder's window the configuration its Kestrune switched to.
void RecordSwitch(_XDisplay* display, unsigned long window, const ScreenConfiguration& switched);

// The holder lets go; `before` is what it records. The display goes to the configuration that
// the latest of the other holders switched to (its stage is still shown), or back to `before`
// when no other holds it; while others hold it and none has switched yet, it stays as it is.
// The window, where it still is, holds no more. False when the configuration could not be set.
bool LetGo(_XDisplay* display, unsigned long own, const ScreenConfiguration& before);
