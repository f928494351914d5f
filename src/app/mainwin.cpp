#include "app/mainwin.h"

#include "app/aboutbox.h"
#include "app/helpwindow.h"
#include "app/infowin.h"
#include "app/optionwin.h"
#include "audio/meterwindow.h"
#include "core/background.h"
#include "core/filedialogs.h"
#include "core/filedrop.h"
#include "core/formfont.h"
#include "core/log.h"
#include "core/messages.h"
#include "core/moviefiles.h"
#include "core/settingsstore.h"
#include "platform/mediaplayer.h"
#include "playback/blackwin.h"
#include "playback/sequencer.h"
#include "playlist/ksxfile.h"
#include "playlist/movielist.h"
#include "playlist/playlistrun.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMimeData>
#include <QScreen>
#include <QShowEvent>
#include <QUrl>
#include <utility>

namespace {

const QString movieFilter =
    QStringLiteral("Movie File|%1|AVI File|*.AVI|QuickTime File|*.MOV|MPEG FIle|*.MPG;*.MPEG|"
                   "All File|*.*")
        .arg(MoviePatterns());

} // namespace

TMainWin::TMainWin(const QStringList& arguments, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                              Qt::MSWindowsFixedSizeDialogHint),
      OpenDialog1(QStringLiteral("OpenDialog1"),
                  [this] { return CreateOpenDialog(this, movieFilter); }),
      arguments_(arguments) {
    LoadSettings();
    MediaPlayer1 = new TMediaPlayer(this);
    MediaPlayer1->setObjectName(QStringLiteral("MediaPlayer1"));
    // The movie named on the command line opens in the background while the windows are made:
    // its plug-ins load on a GStreamer thread, and its first frame comes that much sooner. (A
    // playlist named there is let go of once it is found to be one.)
    if (!arguments_.isEmpty())
        MediaPlayer1->prepareNext(arguments_.constFirst());
    setupUi(this);
    ApplyFormFont(this, 12);

    connect(Open1, &QAction::triggered, this, &TMainWin::Open1Click);
    connect(Info1, &QAction::triggered, this, &TMainWin::Info1Click);
    connect(MediaPlayer1, &MediaDevice::OnOpened, this, &TMainWin::infoOpened);
    connect(List1, &QAction::triggered, this, &TMainWin::List1Click);
    connect(Exit1, &QAction::triggered, this, &TMainWin::Exit1Click);
    connect(option1, &QAction::triggered, this, &TMainWin::option1Click);
    connect(LevelMeter1, &QAction::triggered, this, &TMainWin::LevelMeter1Click);
    connect(Help2, &QAction::triggered, this, &TMainWin::Help2Click);
    connect(About1, &QAction::triggered, this, &TMainWin::About1Click);

    // Fixed size: the title bar and the menu bar over a client area of 205 x 1.
    // Narrow item padding, so that the four top-level items fit the 205 pixels side by side.
    MainMenu1->setStyleSheet(QStringLiteral(
        "QMenuBar { padding: 0px; spacing: 0px; } QMenuBar::item { padding: 2px 4px; }"));
    const int menuHeight = MainMenu1->heightForWidth(205) > 0 ? MainMenu1->heightForWidth(205)
                                                              : MainMenu1->sizeHint().height();
    setFixedSize(205, menuHeight + 1);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - frameGeometry().center() + pos());
}

TMainWin::~TMainWin() = default;

void TMainWin::attach(const MainWinParts& parts) {
    parts_.emplace(parts);
}

void TMainWin::runFinished() {
    if (std::exchange(reopenPlaylist_, false))
        List1Click();
}

void TMainWin::showCountdown(const QString& text) {
    countdown_ = text;
    showTitle();
}

void TMainWin::showWindowsWaiting(bool waiting) {
    titleNote_ = waiting ? QStringLiteral("ダイアログは放送中のステージの下にあります") : QString();
    showTitle();
}

void TMainWin::showTitle() {
    QStringList parts{QStringLiteral("Kestrune")};
    for (const QString& part : {countdown_, titleNote_}) {
        if (!part.isEmpty())
            parts << part;
    }
    setWindowTitle(parts.join(QStringLiteral(" - ")));
}

void TMainWin::MoviePlay(const QString& path) {
    parts_->sequencer.MoviePlay(path);
}

void TMainWin::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!event->spontaneous() && !shownOnce_) {
        shownOnce_ = true;
        FormShow();
    }
}

void TMainWin::FormShow() {
    setAcceptDrops(true);
    if (!arguments_.isEmpty()) {
        QMetaObject::invokeMethod(this, &TMainWin::WMPlayParam, Qt::QueuedConnection);
        return;
    }
    // Runs before the main window is drawn: the About box comes first, alone.
    parts_->about.exec();
}

void TMainWin::WMPlayParam() {
    if (!arguments_.isEmpty())
        openFile(arguments_.constFirst());
}

void TMainWin::openFile(const QString& path) {
    qCDebug(lcApp) << "open" << path;
    // Whether it is a playlist is read from its first bytes off the interface thread: a file that
    // does not answer holds up no window. A file handed over after it takes its place.
    const quint64 look = ++lastLook_;
    RunInBackground(
        this, [path] { return HasPlaylistMagic(path); },
        [this, path, look](bool playlist) {
            if (look != lastLook_)
                return;
            // A playlist could only fail as a movie: it opens in the playlist window, with its
            // play loop.
            if (playlist) {
                MediaPlayer1->prepareNext(QString());
                parts_->playlist.OpenPlaylistFile(path, [this] { List1Click(); });
                return;
            }
            // Nothing from outside cuts the show on air: the movie airs after the rows before it.
            if (parts_->run.isRunning()) {
                parts_->playlist.AddHandedOver(path);
                return;
            }
            MoviePlay(path);
        });
}

void TMainWin::dragEnterEvent(QDragEnterEvent* event) {
    AcceptFileDrag(event);
}

void TMainWin::dropEvent(QDropEvent* event) {
    TakeFileDrop(event, this, [this](const QStringList& paths) { WMDropFiles(paths); });
}

void TMainWin::WMDropFiles(const QStringList& paths) {
    if (!paths.isEmpty())
        openFile(paths.constFirst());
}

QString TMainWin::runOpenDialog() {
    return RunOpenDialog(*OpenDialog1);
}

void TMainWin::Open1Click() {
    const QString path = runOpenDialog();
    if (path.isEmpty())
        return;
    QCoreApplication::processEvents();
    MoviePlay(path);
}

void TMainWin::Info1Click() {
    const QString path = runOpenDialog();
    if (path.isEmpty())
        return;
    // Opened in the background, as for the stage: a file slow to answer holds up no window.
    MediaPlayer1->setFileName(path);
    MediaPlayer1->setDisplay(nullptr);
    infoPath_ = path;
    infoOpen_ = MediaPlayer1->lastOpen() + 1;
    MediaPlayer1->BeginOpen();
}

void TMainWin::infoOpened(quint64 open) {
    if (open != infoOpen_)
        return;
    infoOpen_ = 0;
    // A movie played meanwhile has the player now.
    if (open != MediaPlayer1->lastOpen() || ending_)
        return;
    if (const MediaFailure failure = MediaPlayer1->failure()) {
        ShowMessage(failure.text);
        return;
    }
    const QRect rect = MediaPlayer1->DisplayRect();
    parts_->info.ShowMovie(infoPath_, rect.width() - rect.left(), rect.height() - rect.top(),
                           MediaPlayer1->Length());
    parts_->info.exec();
    // Closed unless a movie played from the dialog's time took the player.
    if (MediaPlayer1->lastOpen() == open)
        MediaPlayer1->Close();
}

void TMainWin::List1Click() {
    TMovieList& playlist = parts_->playlist;
    // Already open (from the main window during the run that has just ended): it stays as it is.
    if (playlist.isVisible())
        return;
    // Play closes the window and starts a run; the run's end opens it again. An empty list
    // brings it straight back.
    while (!ending_ && playlist.exec() == QDialog::Accepted) {
        if (ending_)
            return;
        // Play (or play from a row) while a run is on air would start the show anew: only when
        // the operator says so; otherwise the window comes back and the run goes on.
        if (parts_->run.isRunning() &&
            !AskYesNo(QStringLiteral("再生"), QStringLiteral("放送中です。最初から再生しますか？")))
            continue;
        qCDebug(lcApp) << "play the list of" << playlist.rowCount() << "rows";
        if (parts_->run.start(playlist.runRows(), playlist.takeStartRow())) {
            reopenPlaylist_ = true;
            return;
        }
    }
}

void TMainWin::Exit1Click() {
    close();
}

void TMainWin::option1Click() {
    parts_->options.Execute();
}

void TMainWin::LevelMeter1Click() {
    TMeterWindow& meter = parts_->meter;
    meter.show();
    meter.raise();
    meter.activateWindow();
}

void TMainWin::Help2Click() {
    if (!helpWindow_)
        helpWindow_ = new THelpWindow(this);
    if (!helpWindow_->showContents())
        ShowMessage(QStringLiteral("ヘルプ (kestrune.hlp) が見つかりません。\n"
                                   "Kestrune をインストールし直してください。"));
}

void TMainWin::About1Click() {
    parts_->about.exec();
}

void TMainWin::closeEvent(QCloseEvent* event) {
    event->accept();
    qCDebug(lcApp) << "main window closed: the program ends";
    ending_ = true;
    // A run ends with the program, and gives the volumes back.
    if (parts_)
        parts_->run.abandon();
    // Ends the main loop and every nested one (modal dialogs, message boxes).
    QCoreApplication::exit(0);
}
