#pragma once

#include "playlist/playlistitem.h"

// Whether a row read back from a save is the row that was saved: a blank keeps its caption, time,
// kind and length; its other values are not saved.
inline bool SameRow(const PlaylistItem& saved, const PlaylistItem& reloaded) {
    if (IsMovie(saved)) {
        return reloaded == saved;
    }
    if (reloaded.caption != saved.caption) {
        return false;
    }
    for (int i : {SubTime, SubItemKind, SubLengthMs}) {
        if (reloaded.subItems.value(i) != saved.subItems.value(i)) {
            return false;
        }
    }
    return true;
}
