#include "playlist/playplaylist.h"

#include "audio/mixer.h"
#include "core/hooks.h"
#include "core/processflags.h"
#include "core/settingsstore.h"
#include "playback/blackwin.h"
#include "playlist/messagewait.h"
#include "playlist/movielist.h"
#include "playlist/playlistrules.h"

namespace {

// What a run changes for its duration and puts back at its end.
struct RunSettings {
    int32_t movieSizeX;
    int32_t movieSizeY;
    int32_t movieShowX;
    int32_t movieShowY;
    bool movieAuto;
    // Raw and channel by channel, so the system gets back exactly the volume it had, not the
    // nearest whole percent.
    VolumeSnapshot volumes;
};

RunSettings SaveRunSettings() {
    const TPlayerSettings& s = PlayerSettings;
    return {s.MovieSizeX, s.MovieSizeY, s.MovieShowX, s.MovieShowY, s.MovieAuto, TakeVolumes()};
}

void RestoreRunSettings(const RunSettings& saved) {
    GiveBackVolumes(saved.volumes);
    TPlayerSettings& s = PlayerSettings;
    s.MovieSizeX = saved.movieSizeX;
    s.MovieSizeY = saved.movieSizeY;
    s.MovieShowX = saved.movieShowX;
    s.MovieShowY = saved.movieShowY;
    s.MovieAuto = saved.movieAuto;
}

// Waits for the movie just handed to MoviePlay: for its start input while it is cued, then until
// it has ended or was stopped (an AfterKey hold included). False when the program is ending.
bool WaitForMovie() {
    if (!HandleMessagesUntil([] { return !MovieCued; }))
        return false;
    return HandleMessagesUntil([] { return PlaybackState == Idle; });
}

// Plays one movie row; false when the program is ending.
bool PlayMovieRow(const PlaylistItem& item) {
    const MovieRowValues values = MovieRowValuesOf(item);
    TPlayerSettings& s = PlayerSettings;
    s.MovieSizeX = values.sizeX;
    s.MovieSizeY = values.sizeY;
    s.MovieShowX = values.showX;
    s.MovieShowY = values.showY;
    SetMasterVolume(values.masterVolume);
    SetWaveVolume(values.waveVolume);
    CallHook(MoviePlay, item.caption);
    return WaitForMovie();
}

// Runs started so far. A run started while another waits for its movie (the list reopened from
// the main window and played) replaces it: the earlier run ends once the newer one is over.
quint64 runsStarted = 0;

} // namespace

void PlayPlaylist() {
    if (!MovieList)
        return;
    // The rows as they stand now: the window can be opened and the list edited while the run
    // waits for a movie, and the run goes on with what it started with.
    const QList<PlaylistItem> rows = MovieList->rows();
    if (rows.isEmpty())
        return;
    const quint64 run = ++runsStarted;
    const RunSettings saved = SaveRunSettings();
    PlayerSettings.MovieAuto = false;
    const TPlayerSettings& s = PlayerSettings;
    BlackWin->setStageBounds(s.WinShowX, s.WinShowY, s.WinSizeX, s.WinSizeY);
    BlackWin->showStage();

    for (qsizetype i = 0; i < rows.size(); ++i) {
        MoreItemsFollow = i + 1 != rows.size();
        const PlaylistItem& item = rows[i];
        if (!IsMovie(item)) {
            if (!HoldWithoutInput(BlankHoldSeconds(SubItemNumber(item, SubLengthMs))))
                break;
            continue;
        }
        if (!PlayMovieRow(item) || !MoreItemsFollow || runsStarted != run)
            break;
    }

    RestoreRunSettings(saved);
    // However the run ended (a closing blank, a stop, a failed last movie, the program ending), the
    // stage stays only for a movie that is still cued, playing or held.
    MoreItemsFollow = false;
    if (PlaybackState == Idle && !MovieCued)
        BlackWin->hideStage();
}
