#pragma once

#include "core/operatormessages.h"
#include "core/showstate.h"

#include <QStringList>
#include <memory>

class DialogsOnScreen;
class LoudnessColumn;
class LoudnessMeasurer;
class MovieLevelling;
class WindowsOffTelevision;
class MprisService;
class PlaybackSequencer;
class PlaylistRun;
class RunCountdown;
class ShowControls;
class TAboutBox;
class TAnalyzeWin;
class TBlackWin;
class TBlankSet;
class TMainWin;
class TMeterWindow;
class TMixer;
class MixerDeviceList;
class TMovieList;
class TMovSetup;
class TOpenInfo;
class TOptionWin;
class Tinfo;

// Before the application object exists: choose the X11 platform where a display is set and no
// platform was asked for (a Wayland client cannot place its windows), and keep every size in
// device pixels (no high-DPI or user scaling), so 640 x 480 means 640 x 480 pixels.
void PrepareEnvironment();

// The program's long-lived parts: the show's state, the eleven windows, the mixer, the sequencer
// that plays a movie on the stage and the playlist run. The main window comes first, since it loads
// the settings; each part is handed the others it needs, and the signals between them are connected
// here and nowhere else. Destroyed in the reverse order, so every destruction handler runs (the
// meter stores its settings and closes the mixer).
class KestruneWindows {
public:
    explicit KestruneWindows(const QStringList& arguments);
    // The mixer over these devices in place of the output stage's.
    KestruneWindows(const QStringList& arguments, MixerDeviceList& mixerDevices);
    ~KestruneWindows();
    KestruneWindows(const KestruneWindows&) = delete;
    KestruneWindows& operator=(const KestruneWindows&) = delete;

    ShowState& show() { return show_; }
    TMainWin& main() { return *main_; }
    TBlackWin& stage() { return *stage_; }
    TOptionWin& options() { return *options_; }
    TAboutBox& about() { return *about_; }
    Tinfo& info() { return *info_; }
    TMovieList& playlist() { return *playlist_; }
    TBlankSet& blankSet() { return *blankSet_; }
    TMovSetup& movSetup() { return *movSetup_; }
    TMeterWindow& meter() { return *meter_; }
    TMixer& mixer() { return *mixer_; }
    TAnalyzeWin& analysis() { return *analysis_; }
    TOpenInfo& openInfo() { return *openInfo_; }
    PlaybackSequencer& sequencer() { return *sequencer_; }
    PlaylistRun& run() { return *run_; }
    ShowControls& controls() { return *controls_; }
    RunCountdown& countdown() { return *countdown_; }
    MprisService& mpris() { return *mpris_; }
    LoudnessMeasurer& loudness() { return *loudness_; }

private:
    void connectParts();

    ShowState show_;
    // What the stage and the sequencer tell the operator, in the program's message boxes.
    MessageBoxes messages_;
    std::unique_ptr<DialogsOnScreen> dialogsOnScreen_;
    // The movies' loudness, measured in the background for the list, Info and levelling; made
    // before the windows that show it and gone after them.
    std::unique_ptr<LoudnessMeasurer> loudness_;
    std::unique_ptr<WindowsOffTelevision> offTelevision_;
    std::unique_ptr<TMainWin> main_;
    // The one mixer: opened and closed by the meter, its volumes set by the playlist window and
    // the run.
    std::unique_ptr<TMixer> mixer_;
    std::unique_ptr<TBlackWin> stage_;
    std::unique_ptr<TOptionWin> options_;
    std::unique_ptr<TAboutBox> about_;
    std::unique_ptr<Tinfo> info_;
    std::unique_ptr<TBlankSet> blankSet_;
    std::unique_ptr<TMovSetup> movSetup_;
    std::unique_ptr<TMovieList> playlist_;
    std::unique_ptr<TAnalyzeWin> analysis_;
    std::unique_ptr<TMeterWindow> meter_;
    std::unique_ptr<TOpenInfo> openInfo_;
    std::unique_ptr<PlaybackSequencer> sequencer_;
    std::unique_ptr<PlaylistRun> run_;
    // Pause, skip and the wave volume, for the playlist window's buttons and the session bus.
    std::unique_ptr<ShowControls> controls_;
    // The time left of the row on air and of the run, for the titles.
    std::unique_ptr<RunCountdown> countdown_;
    // The playlist's loudness column, and the output stage's rule for each movie's gain.
    std::unique_ptr<LoudnessColumn> loudnessColumn_;
    std::unique_ptr<MovieLevelling> levelling_;
    // Media keys and playerctl over the session bus; it goes first.
    std::unique_ptr<MprisService> mpris_;
};

// Creates the windows, shows the main window and runs the message loop until the main window
// closes, which SIGTERM, SIGINT and SIGHUP also do. A failure that escapes start-up is shown in an
// error box and ends the program. Returns the exit status, which is 0 either way.
int RunWindows(const QStringList& arguments);

// The whole program: start-up, the message loop and the end; a start on a display where
// Kestrune already runs hands its file to that one and ends. Returns the exit status.
int RunKestrune(int argc, char** argv);
