#include "app/startup.h"

#include "app/aboutbox.h"
#include "app/application.h"
#include "app/commandline.h"
#include "app/infowin.h"
#include "app/mainwin.h"
#include "app/mpris.h"
#include "app/openinfo.h"
#include "app/optionwin.h"
#include "app/programicon.h"
#include "app/qttexts.h"
#include "app/singleinstance.h"
#include "audio/analyzewin.h"
#include "audio/meterwindow.h"
#include "audio/mixer.h"
#include "core/formfont.h"
#include "core/keeponscreen.h"
#include "core/log.h"
#include "core/offtelevision.h"
#include "core/settingsstore.h"
#include "platform/allocator.h"
#include "platform/displayreach.h"
#include "platform/loudnessmeasurer.h"
#include "platform/mediaplayer.h"
#include "platform/outputmixer.h"
#include "platform/qtstate.h"
#include "platform/quitsignals.h"
#include "playback/blackwin.h"
#include "playback/levelling.h"
#include "playback/sequencer.h"
#include "playlist/blankset.h"
#include "playlist/loudnesscolumn.h"
#include "playlist/movielist.h"
#include "playlist/movsetup.h"
#include "playlist/playlistmodel.h"
#include "playlist/playlistrun.h"
#include "playlist/runcountdown.h"
#include "playlist/showcontrols.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <cstdio>
#include <exception>

void PrepareEnvironment() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qunsetenv("QT_SCALE_FACTOR");
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
    qunsetenv("QT_AUTO_SCREEN_SCALE_FACTOR");
}

KestruneWindows::KestruneWindows(const QStringList& arguments)
    : KestruneWindows(arguments, OutputMixer()) {}

KestruneWindows::KestruneWindows(const QStringList& arguments, MixerDeviceList& mixerDevices)
    : dialogsOnScreen_(std::make_unique<DialogsOnScreen>()),
      offTelevision_(std::make_unique<WindowsOffTelevision>()) {
    qApp->installEventFilter(dialogsOnScreen_.get());
    qApp->installEventFilter(offTelevision_.get());
    loudness_ = std::make_unique<LoudnessMeasurer>();
    main_ = std::make_unique<TMainWin>(arguments);
    mixer_ = std::make_unique<TMixer>(mixerDevices);
    stage_ = std::make_unique<TBlackWin>(show_, messages_);
    offTelevision_->setStage(stage_.get());
    options_ = std::make_unique<TOptionWin>();
    about_ = std::make_unique<TAboutBox>();
    info_ = std::make_unique<Tinfo>();
    info_->attachLoudness(*loudness_);
    blankSet_ = std::make_unique<TBlankSet>();
    movSetup_ = std::make_unique<TMovSetup>();
    playlist_ = std::make_unique<TMovieList>(*movSetup_, *blankSet_, *mixer_);
    analysis_ = std::make_unique<TAnalyzeWin>();
    meter_ = std::make_unique<TMeterWindow>(show_, *analysis_, *mixer_, main_.get());
    openInfo_ = std::make_unique<TOpenInfo>(playlist_.get());
    sequencer_ =
        std::make_unique<PlaybackSequencer>(show_, *main_->MediaPlayer1, *stage_, messages_);
    run_ = std::make_unique<PlaylistRun>(show_, *sequencer_, *stage_, *mixer_);
    main_->attach({*options_, *about_, *info_, *playlist_, *meter_, *sequencer_, *run_});
    controls_ = std::make_unique<ShowControls>(show_, *sequencer_, *run_, *mixer_);
    countdown_ = std::make_unique<RunCountdown>(show_, *run_, *main_->MediaPlayer1);
    loudnessColumn_ = std::make_unique<LoudnessColumn>(
        *qobject_cast<PlaylistModel*>(playlist_->ListView->model()), *loudness_);
    levelling_ = std::make_unique<MovieLevelling>(*loudness_);
    mpris_ = std::make_unique<MprisService>(show_, *sequencer_, *controls_, *main_);
    connectParts();
}

void KestruneWindows::connectParts() {
    // The stage's start/stop input: a key or a left press starts, stops or releases the movie.
    QObject::connect(stage_.get(), &TBlackWin::startStop, sequencer_.get(),
                     &PlaybackSequencer::StageStartStop);
    // The playlist window comes back after a run it started, once the run has let go of the
    // stage.
    QObject::connect(run_.get(), &PlaylistRun::finished, main_.get(), &TMainWin::runFinished,
                     Qt::QueuedConnection);
    // Listeners on the session bus hear of each new movie.
    QObject::connect(sequencer_.get(), &PlaybackSequencer::movieChanged, mpris_.get(),
                     &MprisService::movieChanged);
    // The end of a play ends an armed analysis.
    QObject::connect(sequencer_.get(), &PlaybackSequencer::playEnded, meter_.get(),
                     &TMeterWindow::playEnded);
    // A run sets the volumes of its rows: the meter's bars follow.
    QObject::connect(run_.get(), &PlaylistRun::volumesChanged, meter_.get(),
                     &TMeterWindow::RefreshVolumeDisplay);
    // The notice over the playlist window while it opens a movie, drawn before the slow open.
    TOpenInfo* notice = openInfo_.get();
    QObject::connect(playlist_.get(), &TMovieList::openingStarted, notice, [notice] {
        notice->show();
        notice->raise();
        // One pass of event handling does not draw a newly shown window on X11: let the window
        // system map it, then paint it at once.
        QGuiApplication::sync();
        notice->repaint();
    });
    QObject::connect(playlist_.get(), &TMovieList::openingEnded, notice, &QWidget::hide);
    // The placement a movie was given automatically is the one the options show next.
    QObject::connect(sequencer_.get(), &PlaybackSequencer::placementFound,
                     [](const MoviePlacement& found) {
                         PlayerSettings.MovieShowX = found.showX;
                         PlayerSettings.MovieShowY = found.showY;
                         PlayerSettings.MovieSizeX = found.sizeX;
                         PlayerSettings.MovieSizeY = found.sizeY;
                     });
    // A window that found no room off the air waits under the stage: the title says so.
    QObject::connect(offTelevision_.get(), &WindowsOffTelevision::waitingChanged, main_.get(),
                     &TMainWin::showWindowsWaiting);
    // Pause and next in the playlist window, and what they can do.
    QObject::connect(playlist_.get(), &TMovieList::pauseClicked, controls_.get(),
                     &ShowControls::togglePause);
    QObject::connect(playlist_.get(), &TMovieList::nextClicked, controls_.get(),
                     &ShowControls::next);
    QObject::connect(controls_.get(), &ShowControls::changed, playlist_.get(), [this] {
        playlist_->showControls(controls_->canPause(), controls_->paused(), controls_->canGoNext());
    });
    // A volume set over the session bus: the meter's bar follows.
    QObject::connect(controls_.get(), &ShowControls::volumeChanged, meter_.get(),
                     &TMeterWindow::RefreshVolumeDisplay);
    // The time left, in the playlist window's status line and the main window's title.
    QObject::connect(countdown_.get(), &RunCountdown::textChanged, playlist_.get(),
                     &TMovieList::showCountdown);
    QObject::connect(countdown_.get(), &RunCountdown::textChanged, main_.get(),
                     &TMainWin::showCountdown);
    // The playlist window marks the row on air and the next one.
    QObject::connect(run_.get(), &PlaylistRun::onAirChanged, playlist_.get(),
                     &TMovieList::markRows);
}

KestruneWindows::~KestruneWindows() {
    mpris_.reset();
    countdown_.reset();
    controls_.reset();
    levelling_.reset();
    loudnessColumn_.reset();
    // A run still going gives the volumes back while the mixer is still open.
    run_->abandon();
    run_.reset();
    sequencer_.reset();
    openInfo_.reset();
    meter_.reset();
    analysis_.reset();
    playlist_.reset();
    movSetup_.reset();
    blankSet_.reset();
    info_.reset();
    about_.reset();
    options_.reset();
    stage_.reset();
    mixer_.reset();
    main_.reset();
}

namespace {

// Prints what --help and --version ask for; false for a command line that runs the program.
bool answeredOnTheTerminal(const CommandLine& commandLine) {
    switch (commandLine.request) {
    case CommandLineRequest::Help:
        std::fputs(UsageText().toLocal8Bit().constData(), stdout);
        return true;
    case CommandLineRequest::Version:
        std::fputs(VersionText().toLocal8Bit().constData(), stdout);
        return true;
    case CommandLineRequest::Run:
    case CommandLineRequest::UnknownOption:
        return false;
    }
    return false;
}

} // namespace

int RunKestrune(int argc, char** argv) {
    LimitAllocatorArenas();
    // --help, --version and an unknown option answer without a display; Qt's own options are
    // Qt's.
    const CommandLine early = ParseCommandLine(WithoutQtOptions(CommandLineFiles(argc, argv)));
    if (answeredOnTheTerminal(early))
        return 0;
    if (early.request == CommandLineRequest::UnknownOption) {
        std::fputs(UnknownOptionText(early.option).toLocal8Bit().constData(), stderr);
        return 2;
    }
    if (!DisplayReachable()) {
        std::fputs(NoDisplayText().toLocal8Bit().constData(), stderr);
        return 1;
    }
    PrepareEnvironment();
    // Qt takes its own options (-reverse, -style NAME, ...) out of argv here.
    KestruneApplication app(argc, argv);
    const CommandLine commandLine = ParseCommandLine(CommandLineFiles(argc, argv));
    if (answeredOnTheTerminal(commandLine))
        return 0;
    if (commandLine.request == CommandLineRequest::UnknownOption) {
        std::fputs(UnknownOptionText(commandLine.option).toLocal8Bit().constData(), stderr);
        return 2;
    }
    // One Kestrune per display: a second start hands its file to the one that runs.
    SingleInstance instance;
    int status = 0;
    if (!commandLine.newInstance && !instance.claim(commandLine.file, &status))
        return status;
    QApplication::setWindowIcon(ProgramIconImage());
    RegisterFormFontSubstitutes();
    InstallQtJapaneseTexts(app);
    KeepQtStateOutOfTheSettingsFolder();
    return RunWindows(commandLine.file.isEmpty() ? QStringList{} : QStringList{commandLine.file});
}

int RunWindows(const QStringList& arguments) {
    try {
        KestruneWindows windows(arguments);
        TMainWin& main = windows.main();
        // Logout, a service stop or Ctrl+C end the program as closing the main window does.
        QuitSignals quitSignals([&main] { main.close(); });
        main.show();
        // A quit that came during the start's own About box came before the main loop: it ends
        // the loop as soon as it runs.
        if (main.ending())
            QMetaObject::invokeMethod(
                qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        QCoreApplication::exec();
    } catch (const std::exception& e) {
        ShowFailureText(e.what());
    }
    return 0;
}
