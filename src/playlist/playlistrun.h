#pragma once

#include "core/showstate.h"
#include "playlist/playlistitem.h"

#include <QList>
#include <QObject>
#include <QTimer>
#include <memory>

class PlaybackSequencer;
class TBlackWin;
struct VolumeSnapshot;

// Plays a playlist once on the stage, from its first row to its last: each movie with the
// placement and volumes of its row, each blank by holding the black stage for its whole seconds.
// The stage is shown once and stays up between the rows.
//
// A run is a state machine that moves on the show's changes, never a loop that waits: when the
// show is back to Idle after a row (the movie ended or its hold was released, the blank's time is
// up, a movie could not be opened), the next row plays, unless MoreItemsFollow was cleared (the
// last row, or the start/stop input stopped the movie or the blank), which ends the run. So every
// window stays live during a run, and a dialog left open does not hold it up.
//
// The rows are taken when the run starts: editing the playlist during a run changes the next run.
// The volumes are put back at the end of every run, however it ends.
class PlaylistRun : public QObject {
    Q_OBJECT
public:
    // What the run is doing.
    enum class Step {
        // No run.
        Stopped,
        // A row is being handed to the sequencer.
        Starting,
        // The row's movie is cued, playing or held: the run goes on when the show is Idle again.
        OnStage,
        // A blank holds the stage until its timer has run.
        Blank,
    };
    Q_ENUM(Step)

    PlaylistRun(ShowState& show, PlaybackSequencer& sequencer, TBlackWin& stage,
                QObject* parent = nullptr);
    ~PlaylistRun() override;

    // Starts a run of these rows; false, with nothing changed, when there are none. A run already
    // going gives way to the new one, which puts back the volumes found before the first.
    bool start(const QList<PlaylistItem>& rows);
    // Ends the run now without playing on (the program is ending): the volumes are put back.
    void abandon();

    Step step() const { return step_; }
    bool isRunning() const { return step_ != Step::Stopped; }
    // The rows of the run, and the one on the stage (-1 when no run goes on).
    const QList<PlaylistItem>& rows() const { return rows_; }
    qsizetype row() const { return isRunning() ? index_ : -1; }

Q_SIGNALS:
    // The run is over and everything it changed is back.
    void finished();
    // The run set a row's volumes, or put the volumes back.
    void volumesChanged();
    void stepChanged(PlaylistRun::Step step);

private:
    void setStep(Step step);
    void playRow();
    void playMovie(const PlaylistItem& item);
    void holdBlank(const PlaylistItem& item);
    void onPlaybackStateChanged(TPlaybackState state);
    // After a row: the next one, or the end.
    void rowOver();
    void end();

    ShowState& show_;
    PlaybackSequencer& sequencer_;
    TBlackWin& stage_;
    QList<PlaylistItem> rows_;
    qsizetype index_ = 0;
    Step step_ = Step::Stopped;
    // Counts the rows handed to the stage, so that a play resumed after a box knows it is current.
    quint64 rowsPlayed_ = 0;
    // The volumes found when the first of the runs in a row started.
    std::unique_ptr<VolumeSnapshot> savedVolumes_;
    QTimer blankTimer_;
    // The show's changes arrive inside the sequencer's handlers: the next row is played once they
    // have returned.
    QTimer rowOverTimer_;
};
