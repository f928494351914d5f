#pragma once

#include <QImage>

class QWidget;

// What the widget shows, as RGB32. On an X server it is read from the server, where the movie's
// picture is drawn straight by GStreamer and Qt's own grab would not see it; elsewhere it is Qt's
// grab of the widget.
QImage ShownImage(QWidget* widget);
