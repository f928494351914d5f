#pragma once

#include <QRect>

// The primary screen as the window system has it at this moment. After a display-mode switch the
// X server's screen changes at once, while Qt takes the change in only when it next handles the
// server's events; a window placed in between must use this, not QScreen.
QRect PrimaryScreenNow();
