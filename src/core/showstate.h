#pragma once

#include <QObject>
#include <cstdint>

// What the stage is doing, as one value. The first three keep the numbers they always had.
enum TPlaybackState : int32_t {
    // No movie: the stage is hidden, or up and black between the rows of a playlist run.
    Idle = 0,
    // A play was started; its completion notification is awaited.
    Playing = 1,
    // The movie has ended and its device is closed; the stage is held for the start/stop input.
    Holding = 2,
    // A movie is open and placed on the black stage, waiting for the start/stop input.
    Cued = 3,
    // A playlist blank holds the black stage for its seconds.
    BlankHeld = 4,
    // A movie is being opened in the background for the stage; it is cued or played once ready.
    Opening = 5,
};

// The text of a state for the log.
const char* PlaybackStateName(TPlaybackState state);

// Names one play on the stage: a movie from its MoviePlay, or a playlist run's blank. A part that
// let the event loop run (a message box stands until it is closed) goes on with a play only while
// its token is still the current one: meanwhile a newer movie or row may have taken the stage.
struct PlayToken {
    quint64 serial = 0;
    friend bool operator==(PlayToken, PlayToken) = default;
};

// The state of the show that the stage, the sequencer, a playlist run, the level meter and the
// analysis share. One instance lives with the windows from start to end and is handed to each of
// them; every change is announced, so nothing has to poll it. Everything runs on the interface
// thread, so there are no locks.
class ShowState : public QObject {
    Q_OBJECT
public:
    explicit ShowState(QObject* parent = nullptr);

    // Written only by the playback sequencer, and by a playlist run for its blanks.
    TPlaybackState PlaybackState() const { return playbackState_; }
    // Set when a play starts; cleared only when a play ends through its completion notification.
    bool MovieActive() const { return movieActive_; }
    // Set by a playlist run while further rows follow the one on the stage: the stage stays shown.
    bool MoreItemsFollow() const { return moreItemsFollow_; }
    // An analysis of the output level is armed (written by the level meter).
    bool AnalysisArmed() const { return analysisArmed_; }
    // The stage is up over the television's region (written only by the stage).
    bool StageShown() const { return stageShown_; }
    // The movie playing or the blank held stands where it is until resumed (written by the
    // sequencer and a playlist run). Cleared with every change of PlaybackState.
    bool Paused() const { return paused_; }

    // A new play takes the stage: every token given before is no longer current.
    PlayToken beginPlay() { return PlayToken{++plays_}; }
    bool isCurrent(PlayToken play) const { return play.serial == plays_; }

    void setPlaybackState(TPlaybackState state);
    void setMovieActive(bool active);
    void setMoreItemsFollow(bool follow);
    void setAnalysisArmed(bool armed);
    void setStageShown(bool shown);
    void setPaused(bool paused);

Q_SIGNALS:
    void playbackStateChanged(TPlaybackState state, TPlaybackState previous);
    void movieActiveChanged(bool active);
    void moreItemsFollowChanged(bool follow);
    void analysisArmedChanged(bool armed);
    void stageShownChanged(bool shown);
    void pausedChanged(bool paused);

private:
    TPlaybackState playbackState_ = Idle;
    bool movieActive_ = false;
    bool moreItemsFollow_ = false;
    bool analysisArmed_ = false;
    bool stageShown_ = false;
    bool paused_ = false;
    quint64 plays_ = 0;
};
