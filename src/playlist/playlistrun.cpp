#include "playlist/playlistrun.h"

#include "audio/mixer.h"
#include "core/log.h"
#include "core/settingsstore.h"
#include "playback/blackwin.h"
#include "playback/sequencer.h"
#include "playlist/playlistrules.h"

#include <chrono>

PlaylistRun::PlaylistRun(ShowState& show, PlaybackSequencer& sequencer, TBlackWin& stage,
                         TMixer& mixer, QObject* parent)
    : QObject(parent), show_(show), sequencer_(sequencer), stage_(stage), mixer_(mixer),
      blankTimer_(this), rowOverTimer_(this) {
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
    qCDebug(lcPlaylist) << "run" << step << "row" << onAirId_;
    Q_EMIT stepChanged(step);
}

bool PlaylistRun::start(const QList<PlaylistItem>& rows) {
    if (rows.isEmpty())
        return false;
    // The rows of a run that is replaced stay until it has let go of them.
    auto fixed = std::make_unique<FixedRows>(rows);
    const bool started = start(*fixed);
    std::swap(fixedRows_, fixed);
    return started;
}

bool PlaylistRun::start(RunRows& rows, std::optional<quint64> from) {
    const QList<quint64> ids = rows.ids();
    if (ids.isEmpty())
        return false;
    if (!savedVolumes_) {
        // Raw and channel by channel, so the system gets back exactly the volume it had, not the
        // nearest whole percent.
        savedVolumes_ = std::make_unique<VolumeSnapshot>(mixer_.TakeVolumes());
    }
    blankTimer_.stop();
    rowOverTimer_.stop();
    if (rows_)
        disconnect(rows_, nullptr, this, nullptr);
    rows_ = &rows;
    connect(rows_, &RunRows::changed, this, &PlaylistRun::rowsEdited);
    setStep(Step::Starting);
    const TPlayerSettings& s = PlayerSettings;
    stage_.setStageBounds(s.WinShowX, s.WinShowY, s.WinSizeX, s.WinSizeY);
    stage_.showStage();
    playRow(from && ids.contains(*from) ? *from : ids.first());
    return true;
}

void PlaylistRun::playRow(quint64 id) {
    setStep(Step::Starting);
    blankPausedLeft_.reset();
    onAirId_ = id;
    onAirRow_ = rows_->row(id).value_or(PlaylistItem{});
    position_.onAir(id, rows_->ids());
    show_.setMoreItemsFollow(position_.next().has_value());
    announce();
    if (IsMovie(onAirRow_))
        playMovie(onAirRow_);
    else
        holdBlank(onAirRow_);
}

void PlaylistRun::announce() {
    Q_EMIT onAirChanged(onAirId(), isRunning() ? position_.next().value_or(0) : 0);
}

void PlaylistRun::rowsEdited() {
    if (!isRunning() || !rows_)
        return;
    position_.edited(rows_->ids());
    // While the row is on air, whether one follows decides whether the stage stays up after it.
    // Once it is over (a stop cleared the flag, or the run is about to move on), it stays as it is.
    const bool over =
        (step_ == Step::OnStage || step_ == Step::Blank) && show_.PlaybackState() == Idle;
    if (!over) {
        show_.setMoreItemsFollow(position_.next().has_value());
        // A movie still opening has the disk to itself; the one after it is opened once it plays.
        if (show_.PlaybackState() != Opening)
            prepareFollowing();
    }
    qCDebug(lcPlaylist) << "list edited during the run; next row" << position_.next().value_or(0);
    announce();
}

void PlaylistRun::playMovie(const PlaylistItem& item) {
    const MovieRowValues values = MovieRowValuesOf(item);
    mixer_.SetMasterVolume(values.masterVolume);
    mixer_.SetWaveVolume(values.waveVolume);
    Q_EMIT volumesChanged();
    sequencer_.MoviePlay(item.caption,
                         MoviePlacement{values.showX, values.showY, values.sizeX, values.sizeY});
    // A message of the play (the display mode) lets the event loop run, in which this run may
    // have ended, or another row may have been played to the stage: the run has moved on from
    // starting this one. A movie opened from the main window meanwhile is waited for.
    if (step_ != Step::Starting)
        return;
    setStep(Step::OnStage);
    // A movie that opened at once is on the stage already.
    if (show_.PlaybackState() == Playing || show_.PlaybackState() == Cued)
        prepareFollowing();
    // A play that ended before its open began (the stage did not come up) leaves the show Idle:
    // the run goes on at once. One that is opening goes on from the show's changes.
    if (show_.PlaybackState() == Idle)
        rowOverTimer_.start();
}

void PlaylistRun::holdBlank(const PlaylistItem& item) {
    // The blank takes the stage from any play that still waits for a message to be closed.
    show_.beginPlay();
    setStep(Step::Blank);
    prepareFollowing();
    const int32_t seconds = BlankHoldSeconds(SubItemNumber(item, SubLengthMs));
    if (seconds <= 0) {
        rowOverTimer_.start();
        return;
    }
    show_.setPlaybackState(BlankHeld);
    blankTimer_.start(std::chrono::seconds(seconds));
}

// The movie of the row that follows is opened while this row is on the stage, so it starts in the
// frame after this one's last.
void PlaylistRun::prepareFollowing() {
    const std::optional<quint64> next = position_.next();
    const std::optional<PlaylistItem> row = next ? rows_->row(*next) : std::nullopt;
    sequencer_.prepareNext(row && IsMovie(*row) ? row->caption : QString());
}

void PlaylistRun::onPlaybackStateChanged(TPlaybackState state) {
    // Once the movie on the stage has started (or is cued), it has the file to itself.
    if ((state == Playing || state == Cued) && step_ == Step::OnStage)
        prepareFollowing();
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
    const std::optional<quint64> next = position_.next();
    if (!show_.MoreItemsFollow() || !next) {
        end();
        Q_EMIT finished();
        return;
    }
    playRow(*next);
}

void PlaylistRun::pause() {
    if (step_ == Step::Blank && show_.PlaybackState() == BlankHeld && blankTimer_.isActive()) {
        blankPausedLeft_ = blankTimer_.remainingTime();
        blankTimer_.stop();
        show_.setPaused(true);
        return;
    }
    if (step_ == Step::OnStage)
        sequencer_.pause();
}

void PlaylistRun::resume() {
    if (step_ == Step::Blank && blankPausedLeft_) {
        blankTimer_.start(
            std::chrono::milliseconds(*std::exchange(blankPausedLeft_, std::nullopt)));
        show_.setPaused(false);
        return;
    }
    if (step_ == Step::OnStage)
        sequencer_.resume();
}

std::optional<qint64> PlaylistRun::blankLeftMs() const {
    if (step_ != Step::Blank || show_.PlaybackState() != BlankHeld)
        return std::nullopt;
    if (blankPausedLeft_)
        return blankPausedLeft_;
    return blankTimer_.isActive() ? qint64(blankTimer_.remainingTime()) : 0;
}

QList<PlaylistItem> PlaylistRun::rowsToCome() const {
    QList<PlaylistItem> rows;
    const std::optional<quint64> next = isRunning() ? position_.next() : std::nullopt;
    if (!next || !rows_)
        return rows;
    const QList<quint64> ids = rows_->ids();
    for (qsizetype i = ids.indexOf(*next); i >= 0 && i < ids.size(); ++i) {
        if (const std::optional<PlaylistItem> row = rows_->row(ids[i]))
            rows << *row;
    }
    return rows;
}

bool PlaylistRun::canGoNext() const {
    return isRunning() && position_.next().has_value();
}

bool PlaylistRun::canGoPrevious() const {
    return isRunning() && previousRow().has_value();
}

std::optional<quint64> PlaylistRun::previousRow() const {
    if (!isRunning() || !rows_)
        return std::nullopt;
    return RowBefore(onAirId_, position_.next(), rows_->ids());
}

void PlaylistRun::next() {
    if (const std::optional<quint64> row = isRunning() ? position_.next() : std::nullopt)
        skipTo(*row);
}

void PlaylistRun::previous() {
    if (const std::optional<quint64> row = previousRow())
        skipTo(*row);
}

void PlaylistRun::skipTo(quint64 id) {
    qCDebug(lcPlaylist) << "skip to row" << id;
    blankTimer_.stop();
    rowOverTimer_.stop();
    // Starting: the show's going Idle as the stage is given up does not move the run on.
    setStep(Step::Starting);
    const std::optional<PlaylistItem> row = rows_->row(id);
    sequencer_.giveWay(row && IsMovie(*row));
    // The skip is the operator's: the run goes on after it even where a stop had cleared it.
    playRow(id);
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
        mixer_.GiveBackVolumes(*savedVolumes_);
        savedVolumes_.reset();
        Q_EMIT volumesChanged();
    }
    show_.setMoreItemsFollow(false);
    sequencer_.prepareNext(QString());
    if (rows_)
        disconnect(rows_, nullptr, this, nullptr);
    rows_ = nullptr;
    setStep(Step::Stopped);
    announce();
    // However the run ended (a closing blank, a stop, a failed last movie), the stage stays only
    // for a movie that is still cued, playing or held.
    if (show_.PlaybackState() == Idle)
        stage_.hideStage();
}
