#pragma once

#include "ui_mainwin.h"

#include "core/filedialogs.h"

#include <QMainWindow>
#include <QStringList>
#include <optional>

class QFileDialog;
class TMediaPlayer;
class PlaybackSequencer;
class PlaylistRun;
class THelpWindow;
class TAboutBox;
class Tinfo;
class TMeterWindow;
class TMovieList;
class TOptionWin;

// The windows and the players the main window's commands open, handed to it once they exist.
struct MainWinParts {
    TOptionWin& options;
    TAboutBox& about;
    Tinfo& info;
    TMovieList& playlist;
    TMeterWindow& meter;
    PlaybackSequencer& sequencer;
    PlaylistRun& run;
};

// The main window: a title bar and the menu from which every command is reached. It owns the
// media player that plays single movies and the file dialog shared by Open and Info.
class TMainWin : public QMainWindow, public Ui::TMainWin {
    Q_OBJECT
public:
    // Loads every setting while it is constructed; raises when a stored value is unusable.
    explicit TMainWin(const QStringList& arguments = {}, QWidget* parent = nullptr);
    ~TMainWin() override;
    // The windows its commands open; before it is first shown.
    void attach(const MainWinParts& parts);

    TMediaPlayer* MediaPlayer1 = nullptr;
    // Made when first opened.
    LazyFileDialog OpenDialog1;

    // Plays one movie file on the stage.
    void MoviePlay(const QString& path);
    // Plays a movie, or opens a playlist file in the playlist window.
    void openFile(const QString& path);
    // Set when the main window has closed: the program is ending and no dialog may open again.
    bool ending() const { return ending_; }
    // A playlist run is over: the playlist window comes back when the run was started from it.
    void runFinished();
    // The run's countdown in the title, so it is seen with every other window closed; empty: none.
    void showCountdown(const QString& text);
    // Whether a window of the program waits under the stage (the title says so).
    void showWindowsWaiting(bool waiting);

    void Open1Click();
    void Info1Click();
    void List1Click();
    void Exit1Click();
    void option1Click();
    void LevelMeter1Click();
    void Help2Click();
    void About1Click();
    void WMPlayParam();
    void WMDropFiles(const QStringList& paths);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void FormShow();
    // Runs OpenDialog1; the chosen path, or empty when cancelled.
    QString runOpenDialog();
    // The file Info opened in the background has opened, or failed to: its information is shown.
    void infoOpened(quint64 open);
    void showTitle();
    QStringList arguments_;
    std::optional<MainWinParts> parts_;
    THelpWindow* helpWindow_ = nullptr;
    bool shownOnce_ = false;
    // The latest file handed over (command line, drop, MPRIS) whose first bytes are being read.
    quint64 lastLook_ = 0;
    bool ending_ = false;
    // A run started from the playlist window is on: the window opens again at its end.
    bool reopenPlaylist_ = false;
    // The open the Info command waits for (0: none), and its file.
    quint64 infoOpen_ = 0;
    QString infoPath_;
    QString countdown_;
    // A word of what waits for the stage to come down; empty: nothing.
    QString titleNote_;
};
