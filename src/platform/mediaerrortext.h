#pragma once

#include "platform/mediafailure.h"

#include <QString>
#include <QStringList>

#include <glib.h>

// The text of a media failure as the user reads it: the file it concerns, then each plug-in
// GStreamer found missing for it (as GStreamer's plug-in utilities describe them), then the text
// of the failure (GStreamer's as GstErrorText gives it, or the player's), each on a line of its
// own. Lines with nothing to say are left out.
QString MediaErrorText(const QString& path, const QStringList& missingPlugins, const QString& text);

// Why GStreamer failed, as one Japanese sentence chosen by the error's domain and code (the core,
// library, resource and stream errors); empty for a domain or code it does not know.
QString MediaFailureSentence(GQuark domain, int code);
// The kind of a GStreamer error, by its domain (the core, library, resource and stream errors).
MediaFailure::Kind FailureKind(GQuark domain);
// A GStreamer error as the user reads it: the sentence that says why first, then GStreamer's own
// English text on a line of its own, kept because it is what support can look up. Either is left
// out when it is empty.
QString GstErrorText(const GError& error);

// Why a file cannot be read, from the system's error number: a sentence of its own for the usual
// reasons (no permission, no such file), the system's text for the rest.
QString UnreadableFileText(int error);
// For a file of no bytes, and for a still image (a picture file named as a movie).
QString EmptyFileText();
QString StillImageText();
