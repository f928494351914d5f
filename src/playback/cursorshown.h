#pragma once

// Whether this program last asked for the cursor to be shown; true at start. Process-wide as the
// override-cursor stack it mirrors is.
extern bool CursorShownMemory;
// Shows or hides the system cursor, moving it at most one step from where it stood at start.
void SetCursorShown(bool show);
