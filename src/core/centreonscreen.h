#pragma once

class QWidget;

// Places a top-level window at the centre of the primary screen, or beside the television's
// region when the centre would cover it and the screen has room.
void CentreOnScreen(QWidget* window);
