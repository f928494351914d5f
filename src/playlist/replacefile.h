#pragma once

#include <span>
#include <string>
#include <system_error>

// Replaces the file at path with bytes, or leaves it exactly as it was: the bytes go to a new
// file in the same folder, which is flushed to the disk and only then renamed over the old one;
// the folder is synced after the rename. A path that names a symbolic link replaces the file the
// link points to, and a replaced file keeps its mode (and its owner where that can be kept). Only
// a regular file or a name not yet taken is replaced. Returns the system's error of the first
// step that failed, or no error; a failure before the rename changes nothing.
//
// The new file is named ".kestrune-XXXXXXXX.tmp" (eight hex digits). A save that was killed
// leaves its file behind; each save removes such files of earlier saves from the folder: those
// older than its own new file that no running save holds.
std::error_code ReplaceFile(const std::string& path, std::span<const unsigned char> bytes);

// Whether the name is one that ReplaceFile gives its new files.
bool IsReplaceFileTemporaryName(const std::string& name);
