#pragma once

#include <QString>
#include <QStringList>

// The text of a media failure as the user reads it: the file it concerns, then each plug-in
// GStreamer found missing for it (as GStreamer's plug-in utilities describe them), then
// GStreamer's own text (or the player's), each on a line of its own. Lines with nothing to say
// are left out.
QString MediaErrorText(const QString& path, const QStringList& missingPlugins, const QString& text);

// Why a file cannot be read, from the system's error number: a sentence of its own for the usual
// reasons (no permission, no such file), the system's text for the rest.
QString UnreadableFileText(int error);
// For a file of no bytes, and for a still image (a picture file named as a movie).
QString EmptyFileText();
QString StillImageText();
