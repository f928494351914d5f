/*
 * Holds the shared show state. Each setter returns at once when the value is unchanged. Otherwise
 * it stores the value, logs it under the show category and emits the matching signal, so listeners
 * hear only of real changes.
 */
#include "core/showstate.h"

#include "core/log.h"

const char* PlaybackStateName(TPlaybackState state) {
    switch (state) {
    case Idle:
        return "idle";
    case Playing:
        return "playing";
    case Holding:
        return "holding";
    case Cued:
        return "cued";
    case BlankHeld:
        return "blank";
    case Opening:
        return "opening";
    }
    // A value outside the enumerators, such as one cast from an out-of-range integer, gives "?".
    return "?";
}

ShowState::ShowState(QObject* parent) : QObject(parent) {}

void ShowState::setPlaybackState(TPlaybackState state) {
    // Setting the same state again neither logs, nor clears the pause, nor emits.
    if (state == playbackState_)
        return;
    const TPlaybackState previous = playbackState_;
    // The state is stored before setPaused runs, so a pausedChanged listener already sees the new
    // state. pausedChanged is therefore emitted before playbackStateChanged.
    playbackState_ = state;
    qCDebug(lcShow) << "state" << PlaybackStateName(previous) << "->" << PlaybackStateName(state);
    // Whatever the show does next, what stood is over.
    setPaused(false);
    Q_EMIT playbackStateChanged(state, previous);
}

void ShowState::setPaused(bool paused) {
    if (paused == paused_)
        return;
    paused_ = paused;
    qCDebug(lcShow) << (paused ? "paused" : "goes on");
    Q_EMIT pausedChanged(paused);
}

void ShowState::setMovieActive(bool active) {
    if (active == movieActive_)
        return;
    movieActive_ = active;
    qCDebug(lcShow) << "movie active" << active;
    Q_EMIT movieActiveChanged(active);
}

void ShowState::setMoreItemsFollow(bool follow) {
    if (follow == moreItemsFollow_)
        return;
    moreItemsFollow_ = follow;
    qCDebug(lcShow) << "more items follow" << follow;
    Q_EMIT moreItemsFollowChanged(follow);
}

void ShowState::setAnalysisArmed(bool armed) {
    if (armed == analysisArmed_)
        return;
    analysisArmed_ = armed;
    qCDebug(lcShow) << "analysis armed" << armed;
    Q_EMIT analysisArmedChanged(armed);
}

void ShowState::setStageShown(bool shown) {
    if (shown == stageShown_)
        return;
    stageShown_ = shown;
    qCDebug(lcShow) << "stage shown" << shown;
    Q_EMIT stageShownChanged(shown);
}
