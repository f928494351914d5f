#pragma once

#include "core/showstate.h"
#include "playback/blackwin.h"
#include "playback/sequencer.h"
#include "support/answeringmessages.h"
#include "support/mediadouble.h"

// The show, the stage and the sequencer over a media player double, as the table tests of the
// sequencer and the playlist run drive them: no GStreamer and no movie file.
struct DoubledStage {
    ShowState show;
    // Every message is answered at once.
    AnsweringMessages messages;
    TBlackWin stage{show, messages};
    MediaDouble player;
    PlaybackSequencer sequencer{show, player, stage, messages};

    // The stage's start/stop input is connected as at start-up.
    DoubledStage() {
        QObject::connect(&stage, &TBlackWin::startStop, &sequencer,
                         &PlaybackSequencer::StageStartStop);
    }
};
