#include "playback/sequencer.h"

#include "core/errorreport.h"
#include "core/hooks.h"
#include "core/messages.h"
#include "core/processflags.h"
#include "core/settingsstore.h"
#include "platform/mediaplayer.h"
#include "playback/blackwin.h"
#include "playback/placement.h"

PlaybackSequencer::PlaybackSequencer(TMediaPlayer& player, TBlackWin& stage, QObject* parent)
    : QObject(parent), player_(player), stage_(stage) {
    connect(&player_, &TMediaPlayer::OnNotify, this, &PlaybackSequencer::MediaPlayer1Notify);
    stage_.onStartStop = [this] {
        StageStartStop();
    };
}

void PlaybackSequencer::MoviePlay(const QString& path) {
    MovieActive = true;
    endReplacedPlay();
    const quint64 call = ++moviePlayCalls_;
    player_.setFileName(path);
    const TPlayerSettings& s = PlayerSettings;
    stage_.setStageBounds(s.WinShowX, s.WinShowY, s.WinSizeX, s.WinSizeY);

    int32_t naturalWidth = 0;
    int32_t naturalHeight = 0;
    // The natural size is read from the device that then plays: the file is opened once.
    bool probed = false;
    if (PlayerSettings.MovieAuto) {
        QWidget* display = player_.display();
        player_.setDisplay(nullptr);
        player_.Open();
        if (player_.Error() != 0) {
            player_.setDisplay(display);
            // The probe closed whatever the stage showed: nothing is left for it to show.
            stage_.hideStage();
            ShowMessage(player_.ErrorMessage());
            return;
        }
        const QRect rect = player_.DisplayRect();
        naturalWidth = rect.width() - rect.left();
        naturalHeight = rect.height() - rect.top();
        probed = true;
    }

    stage_.showStage();
    // A box of the stage's show (the display mode) runs a nested loop, in which a newer movie may
    // have taken over or the stage may have been hidden again: then this movie is given up.
    if (moviePlayCalls_ != call)
        return;
    if (!stage_.isVisible()) {
        player_.Close();
        return;
    }
    player_.setDisplay(stage_.Panel1);
    if (!probed || !player_.isOpen())
        player_.Open();
    if (player_.Error() != 0) {
        stage_.hideStage();
        ShowMessage(player_.ErrorMessage());
        return;
    }

    if (PlayerSettings.MovieAuto) {
        const MoviePlacement placement = AutoPlacement(
            naturalWidth, naturalHeight, PlayerSettings.WinSizeX, PlayerSettings.WinSizeY);
        if (placement.tooLarge) {
            ReportError(4);
            if (moviePlayCalls_ != call)
                return;
            if (!stage_.isVisible()) {
                player_.Close();
                return;
            }
        }
        PlayerSettings.MovieSizeX = placement.sizeX;
        PlayerSettings.MovieSizeY = placement.sizeY;
        PlayerSettings.MovieShowX = placement.showX;
        PlayerSettings.MovieShowY = placement.showY;
    }

    stage_.Panel1->setGeometry(PlayerSettings.MovieShowX, PlayerSettings.MovieShowY,
                               std::max(PlayerSettings.MovieSizeX, 0),
                               std::max(PlayerSettings.MovieSizeY, 0));
    player_.setDisplayRect(QRect(0, 0, PlayerSettings.MovieSizeX, PlayerSettings.MovieSizeY));
    player_.setWait(false);
    player_.setNotify(true);
    stage_.setCursor(Qt::BlankCursor);
    stage_.Panel1->setCursor(Qt::BlankCursor);
    stage_.Panel1->hide();

    if (PlayerSettings.KeyWait)
        MovieCued = true;
    else
        playCued();
}

void PlaybackSequencer::endReplacedPlay() {
    // The new movie's open closes the device of whatever was cued, playing or held: that play is
    // over, and its notification no longer ends anything.
    currentPlay_ = 0;
    MovieCued = false;
    if (PlaybackState != Idle) {
        PlaybackState = Idle;
        finishAnalysisIfArmed();
    }
}

void PlaybackSequencer::playCued() {
    MovieCued = false;
    player_.Play();
    currentPlay_ = player_.lastPlay();
    stage_.Panel1->show();
    PlaybackState = Playing;
}

void PlaybackSequencer::MediaPlayer1Notify(quint64 play) {
    if (play != currentPlay_)
        return;
    if (PlaybackState != Playing)
        return;
    currentPlay_ = 0;
    MovieActive = false;
    player_.Close();
    if (PlayerSettings.AfterKey) {
        PlaybackState = Holding;
        return;
    }
    if (!MoreItemsFollow)
        stage_.hideStage();
    PlaybackState = Idle;
    finishAnalysisIfArmed();
}

void PlaybackSequencer::StageStartStop() {
    switch (PlaybackState) {
    case Idle:
        // Only a movie that is cued starts, even when KeyWait was switched off after it was cued;
        // with nothing cued (a stage up between playlist rows, a show still opening) the input
        // does nothing, rather than fail at the operator for want of a device.
        if (MovieCued) {
            stage_.Panel1->hide();
            playCued();
        }
        break;
    case Playing:
        PlaybackState = Idle;
        currentPlay_ = 0;
        // Another command (Info) may have closed the device already: the stage goes all the same.
        if (player_.isOpen()) {
            player_.Stop();
            player_.Close();
        }
        stage_.hideStage();
        MoreItemsFollow = false;
        finishAnalysisIfArmed();
        break;
    case Holding:
        // A hold is released even when AfterKey was switched off during it.
        if (!MoreItemsFollow)
            stage_.hideStage();
        PlaybackState = Idle;
        finishAnalysisIfArmed();
        break;
    }
}

void PlaybackSequencer::finishAnalysisIfArmed() {
    if (AnalysisArmed)
        CallHook(FinishAnalysis);
}
