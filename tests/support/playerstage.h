#pragma once

#include "core/operatormessages.h"
#include "core/showstate.h"
#include "platform/mediaplayer.h"
#include "playback/blackwin.h"
#include "playback/sequencer.h"

// The show, the stage and the sequencer over the program's own media player, as the tests that
// play real movies on the stage drive them.
struct PlayerStage {
    ShowState show;
    // The program's message boxes, answered as a test answers boxes.
    MessageBoxes messages;
    TBlackWin stage{show, messages};
    TMediaPlayer player;
    PlaybackSequencer sequencer{show, player, stage, messages};

    // The stage's start/stop input is connected as at start-up.
    PlayerStage() {
        QObject::connect(&stage, &TBlackWin::startStop, &sequencer,
                         &PlaybackSequencer::StageStartStop);
    }
};

// The stage at the top-left corner of the screen, 320 x 240, placing each movie itself, with no
// display mode switch: the stage of the tests that read it and listen to it.
void UseSmallStage();
