#pragma once

#include "core/showstate.h"
#include "platform/mediaplayer.h"
#include "playback/blackwin.h"
#include "playback/sequencer.h"

// The show, the stage and the sequencer over the program's own media player, as the tests that
// play real movies on the stage drive them.
struct PlayerStage {
    ShowState show;
    TBlackWin stage{show};
    TMediaPlayer player;
    PlaybackSequencer sequencer{show, player, stage};
};
