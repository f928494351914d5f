#pragma once

#include "core/showstate.h"
#include "playlist/playlistitem.h"
#include "playlist/runrows.h"

#include <QList>
#include <QObject>
#include <QTimer>
#include <memory>
#include <optional>

class PlaybackSequencer;
class TBlackWin;
class TMixer;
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
// The run follows the list as it is edited meanwhile: after the row on air it plays the row that
// now follows it (RunPosition), so a row taken out never airs and a row moved airs in its new
// place. The volumes are put back at the end of every run, however it ends.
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

    // Sets each row's volumes on the mixer and gives the ones found back at the run's end.
    PlaylistRun(ShowState& show, PlaybackSequencer& sequencer, TBlackWin& stage, TMixer& mixer,
                QObject* parent = nullptr);
    ~PlaylistRun() override;

    // Starts a run of the rows from the row with that id (the first when there is none); false,
    // with nothing changed, when there are no rows. A run already going gives way to the new one,
    // which puts back the volumes found before the first.
    bool start(RunRows& rows, std::optional<quint64> from = std::nullopt);
    // A run of rows that nothing edits.
    bool start(const QList<PlaylistItem>& rows);
    // Ends the run now without playing on (the program is ending): the volumes are put back.
    void abandon();

    // The movie or the blank on air stands where it is, and goes on from there (a movie cued or
    // held after its end has nothing to hold). Nothing without a run.
    void pause();
    void resume();
    // Air the row that follows the one on air, or the one before it, at once: what is on the stage
    // is over. Nothing where there is no such row, or no run.
    void next();
    void previous();
    bool canGoNext() const;
    bool canGoPrevious() const;
    // The time the blank on air still holds the stage, in ms; none when no blank is on air.
    std::optional<qint64> blankLeftMs() const;
    // The rows that are still to air after the one on air, in the list as it now stands.
    QList<PlaylistItem> rowsToCome() const;

    Step step() const { return step_; }
    bool isRunning() const { return step_ != Step::Stopped; }
    // The row on air, as it was when it went on air, and its id (0 when no run goes on).
    const PlaylistItem& onAirRow() const { return onAirRow_; }
    quint64 onAirId() const { return isRunning() ? onAirId_ : 0; }

Q_SIGNALS:
    // The run is over and everything it changed is back.
    void finished();
    // The run set a row's volumes, or put the volumes back.
    void volumesChanged();
    void stepChanged(PlaylistRun::Step step);
    // The row on air and the row that follows it, by their ids (0: none); both 0 when the run
    // ends.
    void onAirChanged(quint64 onAir, quint64 next);

private:
    void setStep(Step step);
    void playRow(quint64 id);
    // The row goes on air at once, in place of whatever is on the stage.
    void skipTo(quint64 id);
    // The row before the row on air in the list as it now stands.
    std::optional<quint64> previousRow() const;
    void rowsEdited();
    // Says again which row is on air and which follows it.
    void announce();
    void playMovie(const PlaylistItem& item);
    void holdBlank(const PlaylistItem& item);
    void prepareFollowing();
    void onPlaybackStateChanged(TPlaybackState state);
    // After a row: the next one, or the end.
    void rowOver();
    void end();

    ShowState& show_;
    PlaybackSequencer& sequencer_;
    TBlackWin& stage_;
    TMixer& mixer_;
    RunRows* rows_ = nullptr;
    // The rows of a run handed over as a list.
    std::unique_ptr<FixedRows> fixedRows_;
    RunPosition position_;
    quint64 onAirId_ = 0;
    PlaylistItem onAirRow_;
    Step step_ = Step::Stopped;
    // The volumes found when the first of the runs in a row started.
    std::unique_ptr<VolumeSnapshot> savedVolumes_;
    QTimer blankTimer_;
    // What was left of the blank on air when it was paused.
    std::optional<qint64> blankPausedLeft_;
    // The show's changes arrive inside the sequencer's handlers: the next row is played once they
    // have returned.
    QTimer rowOverTimer_;
};
