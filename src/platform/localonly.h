#pragma once

#include <QString>

// A movie player for a live show plays local files; it never reaches the network unasked. A file
// whose content is a network playlist (an HLS, DASH or Smooth Streaming manifest, an SDP
// description), whatever its name, would otherwise be played by the demuxers GStreamer has for
// them, which fetch what the playlist names from the network.

// Takes every element that would reach the network out of what GStreamer picks to play a file.
// Once per process; later calls do nothing.
void KeepMoviesLocal();

// Whether a missing plug-in's installer detail ("gstreamer|1.0|...|decoder-TYPE") names the
// demuxer of a network playlist: what a file that is one now lacks.
bool IsNetworkPlaylist(const QString& installerDetail);

// The message for such a file.
QString NetworkPlaylistText(const QString& path);
