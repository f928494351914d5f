/*
 * Sends the operator's commands to the playlist run while one goes on, and to the sequencer
 * otherwise. State is read from ShowState and the mixer. Changes in playback state, pause and the
 * row on air are passed on as changed, and the run's volume changes as volumeChanged, so listeners
 * reread what they show.
 */
#include "playlist/showcontrols.h"

#include "audio/mixer.h"
#include "core/showstate.h"
#include "playback/sequencer.h"
#include "playlist/playlistrun.h"

#include <algorithm>
#include <cmath>

ShowControls::ShowControls(ShowState& show, PlaybackSequencer& sequencer, PlaylistRun& run,
                           TMixer& mixer, QObject* parent)
    : QObject(parent), show_(show), sequencer_(sequencer), run_(run), mixer_(mixer) {
    connect(&show_, &ShowState::playbackStateChanged, this, &ShowControls::changed);
    connect(&show_, &ShowState::pausedChanged, this, &ShowControls::changed);
    connect(&run_, &PlaylistRun::onAirChanged, this, &ShowControls::changed);
    // A row's volumes are the wave volume's too.
    connect(&run_, &PlaylistRun::volumesChanged, this, &ShowControls::volumeChanged);
}

bool ShowControls::canPause() const {
    const TPlaybackState state = show_.PlaybackState();
    // A blank holds the stage only within a run, so outside a run only a playing movie can pause.
    return state == Playing || (state == BlankHeld && run_.isRunning());
}

bool ShowControls::paused() const {
    return show_.Paused();
}

// Whether a run goes on is asked at each call, so the same key reaches the run or the sequencer
// depending on that moment.
void ShowControls::pause() {
    if (run_.isRunning())
        run_.pause();
    else
        sequencer_.pause();
}

void ShowControls::resume() {
    if (run_.isRunning())
        run_.resume();
    else
        sequencer_.resume();
}

void ShowControls::togglePause() {
    if (paused())
        resume();
    else
        pause();
}

bool ShowControls::canGoNext() const {
    return run_.canGoNext();
}

bool ShowControls::canGoPrevious() const {
    return run_.canGoPrevious();
}

void ShowControls::next() {
    run_.next();
}

void ShowControls::previous() {
    run_.previous();
}

double ShowControls::volume() const {
    // setVolume stores a whole percent, so a stored 75 reads back as 0.75.
    return mixer_.GetWaveVolume() / 100.0;
}

void ShowControls::setVolume(double volume) {
    // A NaN or infinite value would give no meaningful percent, so it is dropped and no signal is
    // emitted.
    if (!std::isfinite(volume))
        return;
    // MPRIS allows more than 1; the mixer goes no higher than full.
    mixer_.SetWaveVolume(int(std::lround(std::clamp(volume, 0.0, 1.0) * 100)));
    // Emitted on every accepted call, even when the stored percent did not change.
    Q_EMIT volumeChanged();
}
