#pragma once

#include <QString>

// Whether the program can show its windows: a Qt platform was chosen by the environment, or the
// X display named by DISPLAY answers. Kestrune places its windows itself, which only X11 (also
// XWayland) allows; without it Qt would abort with a message meant for developers.
bool DisplayReachable();

// The one sentence that says so.
QString NoDisplayText();
