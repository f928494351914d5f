#pragma once

#include <QObject>

class PlaybackSequencer;
class PlaylistRun;
class ShowState;
class TMixer;

// The operator's controls of what is on air, wherever they are given: the playlist window's
// buttons during a run and the desktop's media keys (MPRIS). They act on a playlist run when one
// goes on, else on the movie the sequencer plays.
class ShowControls : public QObject {
    Q_OBJECT
public:
    ShowControls(ShowState& show, PlaybackSequencer& sequencer, PlaylistRun& run, TMixer& mixer,
                 QObject* parent = nullptr);

    // A movie plays or a run's blank holds the stage, and stands where it is while paused.
    bool canPause() const;
    bool paused() const;
    void pause();
    void resume();
    void togglePause();
    // During a run: the row after, or before, the row on air airs at once.
    bool canGoNext() const;
    bool canGoPrevious() const;
    void next();
    void previous();
    // The wave volume as a fraction, 0 to 1: what the meter's wave bar shows.
    double volume() const;
    void setVolume(double volume);

Q_SIGNALS:
    // What can be done, or whether the show stands, may have changed.
    void changed();
    // setVolume, or a run's row, changed the wave volume.
    void volumeChanged();

private:
    ShowState& show_;
    PlaybackSequencer& sequencer_;
    PlaylistRun& run_;
    TMixer& mixer_;
};
