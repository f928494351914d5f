#include "playback/sequencer.h"

#include "core/errorreport.h"
#include "core/log.h"
#include "core/operatormessages.h"
#include "core/settingsstore.h"
#include "core/showstate.h"
#include "platform/mediadevice.h"
#include "playback/blackwin.h"

PlaybackSequencer::PlaybackSequencer(ShowState& show, MediaDevice& player, TBlackWin& stage,
                                     OperatorMessages& messages, QObject* parent)
    : QObject(parent), show_(show), player_(player), stage_(stage), messages_(messages) {
    connect(&player_, &MediaDevice::OnNotify, this, &PlaybackSequencer::MediaPlayer1Notify);
    connect(&player_, &MediaDevice::OnOpened, this, &PlaybackSequencer::movieOpened);
    // A blank is black, also right after a movie.
    connect(&show_, &ShowState::playbackStateChanged, this, [this](TPlaybackState state) {
        if (state != BlankHeld)
            return;
        pictureHeld_ = false;
        stage_.hidePicture();
    });
}

bool PlaybackSequencer::ownsTheStage(PlayToken play) {
    if (!show_.isCurrent(play))
        return false;
    if (!stage_.isVisible()) {
        player_.Close();
        return false;
    }
    return true;
}

void PlaybackSequencer::MoviePlay(const QString& path, std::optional<MoviePlacement> placement) {
    qCDebug(lcPlayback) << "play" << path << (placement ? "at the row's placement" : "");
    show_.setMovieActive(true);
    endReplacedPlay();
    moviePath_ = path;
    Q_EMIT movieChanged(path);
    const PlayToken play = show_.beginPlay();
    play_ = play;
    player_.setFileName(path);
    placement_ = placement;
    automatic_ = !placement && PlayerSettings.MovieAuto;
    const TPlayerSettings& s = PlayerSettings;
    stage_.setStageBounds(s.WinShowX, s.WinShowY, s.WinSizeX, s.WinSizeY);

    // The movie opens in the background: a file that is slow to answer holds up neither the
    // windows nor the stop input. At a stored placement the black stage goes up at once; placed
    // automatically, only once the movie has opened, so a file that cannot be played never
    // shows it. The play is opening from here: a box of the stage's (the display mode) may stand
    // before the open begins, and the stop input then gives the play up.
    show_.setPlaybackState(Opening);
    if (!automatic_) {
        stage_.showStage();
        if (!ownsTheStage(play))
            return;
    }
    player_.setDisplay(stage_.pictureWindow());
    if (!pictureHeld_ || !stage_.isVisible()) {
        pictureHeld_ = false;
        stage_.hidePicture();
    }
    // Known before the call: a device may answer an open that it can settle at once from within.
    currentOpen_ = player_.lastOpen() + 1;
    player_.BeginOpen();
}

void PlaybackSequencer::pause() {
    if (show_.PlaybackState() != Playing || show_.Paused())
        return;
    player_.Pause();
    show_.setPaused(true);
}

void PlaybackSequencer::resume() {
    if (show_.PlaybackState() != Playing || !show_.Paused())
        return;
    player_.Resume();
    show_.setPaused(false);
}

void PlaybackSequencer::giveWay(bool keepPicture) {
    qCDebug(lcPlayback) << "the play gives way in" << PlaybackStateName(show_.PlaybackState());
    // A message still standing for the play given up goes on with nothing once closed.
    show_.beginPlay();
    currentPlay_ = 0;
    currentOpen_ = 0;
    const bool movie = player_.status() != MediaDevice::PlayerStatus::Closed;
    pictureHeld_ = keepPicture && movie;
    if (movie) {
        player_.setKeepPicture(pictureHeld_);
        player_.Close();
    }
    if (!pictureHeld_)
        stage_.hidePicture();
    endReplacedPlay();
}

void PlaybackSequencer::prepareNext(const QString& path) {
    player_.prepareNext(path);
}

void PlaybackSequencer::movieOpened(quint64 open) {
    if (open != currentOpen_ || show_.PlaybackState() != Opening)
        return;
    currentOpen_ = 0;
    const bool held = std::exchange(pictureHeld_, false);
    if (open != player_.lastOpen() || (!player_.failure() && !player_.isOpen())) {
        // Another command (Info) took the device meanwhile: this play is over, as one whose
        // device is closed under it.
        show_.setPlaybackState(Idle);
        if (!show_.MoreItemsFollow())
            stage_.hideStage();
        Q_EMIT playEnded();
        return;
    }
    const PlayToken play = play_;
    if (const MediaFailure failure = player_.failure()) {
        stage_.hideStage();
        // The show stays Opening until the operator has read why: a run goes on after that.
        messages_.tell(failure.text);
        if (show_.isCurrent(play) && show_.PlaybackState() == Opening)
            show_.setPlaybackState(Idle);
        return;
    }
    if (automatic_)
        stage_.showStage();
    if (!ownsTheStage(play))
        return;

    MoviePlacement area =
        placement_.value_or(MoviePlacement{PlayerSettings.MovieShowX, PlayerSettings.MovieShowY,
                                           PlayerSettings.MovieSizeX, PlayerSettings.MovieSizeY});
    if (automatic_) {
        const QRect rect = player_.DisplayRect();
        const MoviePlacement fitted = AutoPlacement(
            rect.width() - rect.left(), rect.height() - rect.top(), PlayerSettings.WinSizeX,
            PlayerSettings.WinSizeY, PlayerSettings.ShrinkLarge);
        if (fitted.tooLarge) {
            messages_.report(MovieTooLarge);
            if (!ownsTheStage(play) || show_.PlaybackState() != Opening)
                return;
        }
        area = fitted;
        Q_EMIT placementFound(fitted);
    }

    stage_.placePicture(QRect(area.showX, area.showY, area.sizeX, area.sizeY));
    player_.setDisplayRect(QRect(0, 0, area.sizeX, area.sizeY));
    player_.setNotify(true);
    stage_.setCursor(Qt::BlankCursor);
    // Cued, the stage is black until the start input. Played at once after another movie, the
    // first frame takes the place of that movie's last one, already drawn over it.
    if (PlayerSettings.KeyWait || !held)
        stage_.hidePicture();

    if (PlayerSettings.KeyWait)
        show_.setPlaybackState(Cued);
    else
        playCued();
    // That it plays without sound is said once the movie is on its way: a box holds up no start.
    if (const QString notice = player_.takeNotice(); !notice.isEmpty())
        messages_.tell(notice);
}

void PlaybackSequencer::endReplacedPlay() {
    // The new movie's open closes the device of whatever was cued, playing or held: that play is
    // over, and its notification no longer ends anything. A blank held gives way too.
    currentPlay_ = 0;
    currentOpen_ = 0;
    switch (show_.PlaybackState()) {
    case Playing:
    case Holding:
        endPlay();
        break;
    case Cued:
    case BlankHeld:
    case Opening:
        show_.setPlaybackState(Idle);
        break;
    case Idle:
        break;
    }
}

void PlaybackSequencer::playCued() {
    player_.Play();
    currentPlay_ = player_.lastPlay();
    stage_.showPicture();
    show_.setPlaybackState(Playing);
}

void PlaybackSequencer::endPlay() {
    show_.setPlaybackState(Idle);
    Q_EMIT playEnded();
}

void PlaybackSequencer::MediaPlayer1Notify(quint64 play) {
    if (play != currentPlay_ || show_.PlaybackState() != Playing)
        return;
    currentPlay_ = 0;
    show_.setMovieActive(false);
    // A play that a failure ended (the sound server gone, a file cut short) is told, not just over.
    const MediaFailure failure = player_.failure();
    // Another row follows at once: the last picture stays until the next movie's first frame.
    pictureHeld_ = !PlayerSettings.AfterKey && show_.MoreItemsFollow() && !failure;
    player_.setKeepPicture(pictureHeld_);
    player_.Close();
    if (PlayerSettings.AfterKey) {
        show_.setPlaybackState(Holding);
    } else {
        if (!show_.MoreItemsFollow())
            stage_.hideStage();
        endPlay();
    }
    if (failure) {
        qCDebug(lcPlayback) << "the play ended by a failure:" << failure.kind << failure.text;
        messages_.tell(failure.text);
    }
}

void PlaybackSequencer::StageStartStop() {
    qCDebug(lcPlayback) << "start/stop input in" << PlaybackStateName(show_.PlaybackState());
    pictureHeld_ = false;
    switch (show_.PlaybackState()) {
    case Idle:
        // With nothing cued (a stage up between playlist rows, a show still opening) the input
        // does nothing, rather than fail at the operator for want of a device.
        break;
    case Cued:
        // A cued movie starts even when KeyWait was switched off after it was cued.
        stage_.hidePicture();
        playCued();
        break;
    case Playing:
        // Idle first: the notification that the stop causes then ends nothing.
        show_.setPlaybackState(Idle);
        currentPlay_ = 0;
        // Another command (Info) may have closed the device already: the stage goes all the same.
        if (player_.isOpen()) {
            player_.Stop();
            player_.Close();
        }
        stage_.hideStage();
        show_.setMoreItemsFollow(false);
        Q_EMIT playEnded();
        break;
    case Holding:
        // A hold is released even when AfterKey was switched off during it.
        if (!show_.MoreItemsFollow())
            stage_.hideStage();
        endPlay();
        break;
    case Opening:
        // A movie still opening is given up, however long its file takes to answer.
        show_.setPlaybackState(Idle);
        currentOpen_ = 0;
        player_.Close();
        stage_.hideStage();
        show_.setMoreItemsFollow(false);
        Q_EMIT playEnded();
        break;
    case BlankHeld:
        // A blank is stopped as a movie is, and with it the playlist run.
        show_.setMoreItemsFollow(false);
        stage_.hideStage();
        show_.setPlaybackState(Idle);
        break;
    }
}
