#pragma once

#include <QObject>
#include <QString>

class PlaybackSequencer;
class ShowControls;
class ShowState;
class TMainWin;
class MprisPlayer;

// Where Kestrune's player lies on the session bus. The bus name is the one a second start on
// the same display looks for; a Kestrune that finds it taken (one on another display, or a start
// with --new-instance) takes MprisBusName + ".instance<pid>", as MPRIS has it.
inline constexpr char MprisObjectPath[] = "/org/mpris/MediaPlayer2";
inline constexpr char MprisBusName[] = "org.mpris.MediaPlayer2.kestrune";
inline constexpr char MprisRootInterface[] = "org.mpris.MediaPlayer2";
inline constexpr char MprisPlayerInterface[] = "org.mpris.MediaPlayer2.Player";

// Kestrune as an MPRIS 2 media player on the session bus, so that media keys, playerctl, KDE
// Connect and the desktop's media controls reach the stage. Without a session bus it does
// nothing. It only reads the show and the windows, and acts as the operator would:
// - PlaybackStatus is "Playing" while a movie plays, "Paused" while one is paused, cued or held
//   after its end (a paused blank of a run too), "Stopped" otherwise (a blank of a playlist run
//   too); Metadata is the movie on the stage (during a run, the row's); CanPlay says whether
//   anything is on the stage (a blank of a run too); CanPause, CanGoNext, CanGoPrevious and
//   Volume are the show controls'. Every change of those is announced with PropertiesChanged.
// - Play and PlayPause are the stage's start/stop input on a cued movie or a hold, and resume
//   what was paused; PlayPause and Pause pause a movie that plays (or a run's blank). Stop is the
//   start/stop input while a movie plays or a blank holds, so it also ends a playlist run. Next
//   and Previous skip rows of a run. Volume is the wave volume. Seek and SetPosition are refused
//   with an error: a movie plays from its start.
// - OpenUri opens a local file as File > Open does (a KSX playlist in the playlist window); a URI
//   whose path holds a NUL or another control byte is refused with an error and opens nothing.
//   Raise brings the main window to the front, Quit closes it.
class MprisService : public QObject {
    Q_OBJECT
public:
    MprisService(ShowState& show, PlaybackSequencer& sequencer, ShowControls& controls,
                 TMainWin& main, QObject* parent = nullptr);
    ~MprisService() override;
    MprisService(const MprisService&) = delete;
    MprisService& operator=(const MprisService&) = delete;

    // The bus name it answers under; empty without a session bus.
    QString busName() const { return busName_; }

public Q_SLOTS:
    // The sequencer's current movie changed: a new track for the bus's listeners.
    void movieChanged();

private:
    MprisPlayer* player_ = nullptr;
    bool registered_ = false;
    QString busName_;
};
