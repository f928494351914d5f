/*
 * Recomputes the run's countdown text on a 200 ms tick while a run goes on, and also whenever the
 * run's step, the row on air or the playback state changes. update emits textChanged only when the
 * new text differs from the last one, so the ticks within one shown second emit nothing. Once the
 * run stops, the text becomes empty.
 */
#include "playlist/runcountdown.h"

#include "core/showstate.h"
#include "platform/mediadevice.h"
#include "playlist/countdown.h"
#include "playlist/playlistrun.h"

#include <chrono>

RunCountdown::RunCountdown(ShowState& show, PlaylistRun& run, const MediaDevice& player,
                           QObject* parent)
    : QObject(parent), show_(show), run_(run), player_(player), tick_(this) {
    tick_.setInterval(std::chrono::milliseconds(200));
    connect(&tick_, &QTimer::timeout, this, &RunCountdown::update);
    connect(&run_, &PlaylistRun::stepChanged, this, [this] {
        // Starting and stopping the tick with the run keeps the timer idle between runs. The
        // update that follows then empties the text once the run has stopped.
        if (run_.isRunning())
            tick_.start();
        else
            tick_.stop();
        update();
    });
    connect(&run_, &PlaylistRun::onAirChanged, this, &RunCountdown::update);
    connect(&show_, &ShowState::playbackStateChanged, this, &RunCountdown::update);
}

qint64 RunCountdown::rowLeftMs() const {
    const PlaylistItem& row = run_.onAirRow();
    // A row that is no movie takes the blank's time left, or its whole air time when the blank
    // gives none.
    if (!IsMovie(row))
        return run_.blankLeftMs().value_or(RowAirMs(row));
    switch (show_.PlaybackState()) {
    case Playing:
    case Cued: {
        const MediaDevice::PlayTimes times = player_.playTimes();
        return MovieLeftMs(times.positionMs, times.lengthMs, RowAirMs(row));
    }
    // While the movie is still opening, its whole air time counts as left.
    case Opening:
        return RowAirMs(row);
    // In these states nothing is counted as left of the row.
    case Idle:
    case Holding:
    case BlankHeld:
        break;
    }
    return 0;
}

void RunCountdown::update() {
    QString text;
    if (run_.isRunning()) {
        // Between two rows (the next one being handed over) the row on air is not yet the new
        // one: the last reading stands until it is.
        if (run_.step() == PlaylistRun::Step::Starting || show_.PlaybackState() == Idle)
            return;
        const qint64 rowLeft = rowLeftMs();
        text = CountdownText(rowLeft, RunLeftMs(rowLeft, run_.rowsToCome()));
    }
    if (text == text_)
        return;
    text_ = text;
    Q_EMIT textChanged(text_);
}
