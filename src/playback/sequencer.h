#pragma once

#include "core/showstate.h"
#include "playback/placement.h"

#include <QObject>
#include <QString>
#include <optional>

class MediaDevice;
class OperatorMessages;
class TBlackWin;

// Plays one movie file on the stage: positions and shows the stage, opens the movie in the main
// window's media player with the stage's panel as its video window, places it, and starts it or
// leaves it cued for the start input. The only writer of the show's playback state and of
// MovieActive, but for a playlist run's blanks.
class PlaybackSequencer : public QObject {
    Q_OBJECT
public:
    // Tells the operator through the messages why a movie does not play, or plays otherwise.
    PlaybackSequencer(ShowState& show, MediaDevice& player, TBlackWin& stage,
                      OperatorMessages& messages, QObject* parent = nullptr);

    // Plays the movie at the placement the settings give (automatic with MovieAuto, else the
    // stored one), or at the placement given (a playlist row's), whatever MovieAuto says. Returns
    // with the show Opening; the movie is cued or played once it has opened.
    void MoviePlay(const QString& path, std::optional<MoviePlacement> placement = std::nullopt);
    // The completion notification of a play; one of an earlier, replaced play is ignored.
    void MediaPlayer1Notify(quint64 play);
    // The start/stop input: any key on the stage, a left press on the stage or its panel.
    void StageStartStop();
    // Holds the movie that plays where it stands, picture and sound; the stage stays up. Nothing
    // unless a movie plays.
    void pause();
    // A movie held by pause plays on from where it stood.
    void resume();
    // Another row goes on air at once (a skip in a run): whatever is on the stage is over, its
    // movie closed, and the stage stays up. keepPicture: a movie follows at once, so the last
    // picture stays until that one's first frame; else the stage is black.
    void giveWay(bool keepPicture);
    // The movie file a MoviePlay is likely to play next: the player may open it ahead. Empty: none.
    void prepareNext(const QString& path);
    // The movie file of the latest MoviePlay; empty before the first.
    const QString& moviePath() const { return moviePath_; }

Q_SIGNALS:
    // A play is over: it ended, was stopped, its hold released, or a newer movie replaced it.
    void playEnded();
    // MoviePlay took up a movie (the same file again too), once the play before it was over.
    void movieChanged(const QString& path);
    // A movie placed automatically was placed so (the placement the options show next).
    void placementFound(const MoviePlacement& placement);

private:
    // The movie MoviePlay took up has opened, or failed to: it is placed and cued or played.
    void movieOpened(quint64 open);
    void endReplacedPlay();
    void playCued();
    // The show goes back to Idle after a play.
    void endPlay();
    // Whether the play still owns the player and the stage after a message: no newer play took
    // the stage, and the stage is up (else its movie is closed).
    bool ownsTheStage(PlayToken play);

    ShowState& show_;
    MediaDevice& player_;
    TBlackWin& stage_;
    OperatorMessages& messages_;
    // The play whose end the sequencer waits for; 0 while none is current.
    quint64 currentPlay_ = 0;
    // The background open whose answer the sequencer waits for; 0 while none is current.
    quint64 currentOpen_ = 0;
    // The play of the latest MoviePlay.
    PlayToken play_;
    QString moviePath_;
    // The placement given to the latest MoviePlay, and whether it places its movie
    // automatically instead (MovieAuto, no placement given).
    std::optional<MoviePlacement> placement_;
    bool automatic_ = false;
    // The last picture of the movie before stays on the stage until the next one's first frame
    // takes its place: from the end of a movie that another follows at once to that one's open.
    bool pictureHeld_ = false;
};
