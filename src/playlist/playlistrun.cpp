#include "playlist/playlistrun.h"

#include "audio/mixer.h"
#include "core/log.h"
#include "core/settingsstore.h"
#include "playback/blackwin.h"
#include "playback/sequencer.h"
#include "playlist/playlistrules.h"

#include <chrono>

PlaylistRun::PlaylistRun(ShowState& show, PlaybackSequencer& sequencer, TBlackWin& stage,
                         QObject* parent)
    : QObject(parent), show_(show), sequencer_(sequencer), stage_(stage), blankTimer_(this),
      rowOverTimer_(this) {
    blankTimer_.setObjectName(QStringLiteral("blankTimer"));
    blankTimer_.setSingleShot(true);
    blankTimer_.setTimerType(Qt::PreciseTimer);
    connect(&blankTimer_, &QTimer::timeout, this, [this] {
        if (step_ == Step::Blank && show_.PlaybackState() == BlankHeld)
            show_.setPlaybackState(Idle);
    });
    rowOverTimer_.setSingleShot(true);
    rowOverTimer_.setInterval(0);
    connect(&rowOverTimer_, &QTimer::timeout, this, &PlaylistRun::rowOver);
    connect(&show_, &ShowState::playbackStateChanged, this, &PlaylistRun::onPlaybackStateChanged);
}

PlaylistRun::~PlaylistRun() = default;

void PlaylistRun::setStep(Step step) {
    if (step == step_)
        return;
    step_ = step;
    qCDebug(lcPlaylist) << "run" << step << "row" << index_;
    Q_EMIT stepChanged(step);
}

bool PlaylistRun::start(const QList<PlaylistItem>& rows) {
    if (rows.isEmpty())
        return false;
    if (!savedVolumes_) {
        // Raw and channel by channel, so the system gets back exactly the volume it had, not the
        // nearest whole percent.
        savedVolumes_ = std::make_unique<VolumeSnapshot>(TakeVolumes());
    }
    blankTimer_.stop();
    rowOverTimer_.stop();
    rows_ = rows;
    index_ = 0;
    setStep(Step::Starting);
    const TPlayerSettings& s = PlayerSettings;
    stage_.setStageBounds(s.WinShowX, s.WinShowY, s.WinSizeX, s.WinSizeY);
    stage_.showStage();
    playRow();
    return true;
}

void PlaylistRun::playRow() {
    ++rowsPlayed_;
    setStep(Step::Starting);
    show_.setMoreItemsFollow(index_ + 1 != rows_.size());
    const PlaylistItem& item = rows_[index_];
    if (IsMovie(item))
        playMovie(item);
    else
        holdBlank(item);
}

void PlaylistRun::playMovie(const PlaylistItem& item) {
    const MovieRowValues values = MovieRowValuesOf(item);
    SetMasterVolume(values.masterVolume);
    SetWaveVolume(values.waveVolume);
    Q_EMIT volumesChanged();
    const quint64 row = rowsPlayed_;
    sequencer_.MoviePlay(item.caption,
                         MoviePlacement{values.showX, values.showY, values.sizeX, values.sizeY});
    // A box of the play (the display mode) runs a nested loop, in which this run may have ended
    // or another row may have been started.
    if (step_ != Step::Starting || rowsPlayed_ != row)
        return;
    setStep(Step::OnStage);
    // A movie that could not be opened leaves the show Idle: the run goes on at once.
    if (show_.PlaybackState() == Idle)
        rowOverTimer_.start();
}

void PlaylistRun::holdBlank(const PlaylistItem& item) {
    setStep(Step::Blank);
    const int32_t seconds = BlankHoldSeconds(SubItemNumber(item, SubLengthMs));
    if (seconds <= 0) {
        rowOverTimer_.start();
        return;
    }
    show_.setPlaybackState(BlankHeld);
    blankTimer_.start(std::chrono::seconds(seconds));
}

void PlaylistRun::onPlaybackStateChanged(TPlaybackState state) {
    if (state != Idle || (step_ != Step::OnStage && step_ != Step::Blank))
        return;
    rowOverTimer_.start();
}

void PlaylistRun::rowOver() {
    if (step_ != Step::OnStage && step_ != Step::Blank)
        return;
    blankTimer_.stop();
    // Another movie took the stage meanwhile (opened from the main window): the run waits for it.
    if (show_.PlaybackState() != Idle) {
        setStep(Step::OnStage);
        return;
    }
    if (!show_.MoreItemsFollow() || index_ + 1 >= rows_.size()) {
        end();
        Q_EMIT finished();
        return;
    }
    ++index_;
    playRow();
}

void PlaylistRun::abandon() {
    if (isRunning())
        end();
}

void PlaylistRun::end() {
    blankTimer_.stop();
    rowOverTimer_.stop();
    if (show_.PlaybackState() == BlankHeld)
        show_.setPlaybackState(Idle);
    if (savedVolumes_) {
        GiveBackVolumes(*savedVolumes_);
        savedVolumes_.reset();
        Q_EMIT volumesChanged();
    }
    show_.setMoreItemsFollow(false);
    rows_.clear();
    setStep(Step::Stopped);
    // However the run ended (a closing blank, a stop, a failed last movie), the stage stays only
    // for a movie that is still cued, playing or held.
    if (show_.PlaybackState() == Idle)
        stage_.hideStage();
}
