#pragma once

#include "ui_movielist.h"

#include "core/filedialogs.h"
#include "playlist/listedit.h"
#include "playlist/playlistitem.h"
#include "playlist/rowmoves.h"

#include <QDialog>
#include <QList>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

class QFileDialog;
class QUndoStack;
class TMediaPlayer;
class TRowDrag;
class ModelRows;
class PlaylistModel;
class RunRows;
class TMovSetup;
class TBlankSet;
class TMixer;

// The playlist window. The rows of the playlist live in its PlaylistModel and nowhere else, for as
// long as the program runs, shown in its list view: each row holds a caption and its sub-item
// texts, the first six shown in the columns after the caption, the rest kept with the row unseen.
// Play closes the window with the result OK (the caller then plays the list), Close with Cancel.
//
// Besides its buttons the window has keys for them (Delete, Enter, Insert, Ctrl+S, Ctrl+O), and
// rows can be reordered by dragging or with Ctrl+Up and Ctrl+Down, and duplicated with Ctrl+D. A
// moved or duplicated row is the same item: every sub-item goes with it and the total does not
// change but for the copy's length.
class TMovieList : public QDialog, public Ui::TMovieList {
    Q_OBJECT
public:
    // Edits a movie row in the movie item dialog and a blank in the blank dialog; a movie added
    // takes the mixer's volumes.
    TMovieList(TMovSetup& movSetup, TBlankSet& blankSet, const TMixer& mixer,
               QWidget* parent = nullptr);
    ~TMovieList() override;

    // The playing time of the whole playlist in milliseconds, 0 at start.
    int32_t TotalTime = 0;
    // Probes added movies; never the player that plays them.
    TMediaPlayer* MediaPlayer = nullptr;
    // Made when first opened.
    LazyFileDialog OpenDialog;
    LazyFileDialog SaveDialog;
    LazyFileDialog LoadDialog;

    // Probes the movie file and inserts its row at the insertion point, with its placement and the
    // mixer's current volumes. A file that cannot be opened is reported and adds nothing. The file
    // is opened in the background: files added meanwhile wait their turn, in order, and the row
    // comes when the file has answered.
    void AddMovie(const QString& path);
    // A movie file handed to the program during a run (a second start, the session bus, a drop on
    // the main window): probed as AddMovie does, its row goes at the end of the list, marked, and
    // the status line names it.
    void AddHandedOver(const QString& path);
    // Movie files are still being looked at for rows to add.
    bool adding() const { return !toAdd_.isEmpty(); }
    void MovieAddClick();
    void BlankAddClick();
    void DeleteClick();
    void AllClearClick();
    void SetupClick();
    void SaveClick();
    void LoadClick();
    // Loads a playlist file named outside the window (command line, a drop on the main window),
    // asking first when the list is not empty; then is called once that is over (loaded, refused
    // or declined).
    void OpenPlaylistFile(const QString& path, std::function<void()> then = {});
    // Ctrl+Return and the list's menu: closes the window to play the list from the selected row.
    void PlayFromSelectedClick();
    // The row a play closed the window for (none: from the first), given once.
    std::optional<quint64> takeStartRow() { return std::exchange(startRow_, std::nullopt); }
    // The rows as a playlist run reads them, following every edit.
    RunRows& runRows();
    // Marks the row on air and the row that follows it (ids of runRows(); 0: none).
    void markRows(quint64 onAir, quint64 next);
    // What the pause and next buttons can do now: they act during a run.
    void showControls(bool canPause, bool paused, bool canGoNext);
    // The run's countdown in the status line; empty while no run goes on.
    void showCountdown(const QString& text);
    // Every edit of the list, to undo and redo (Ctrl+Z, Ctrl+Shift+Z, the list's menu).
    QUndoStack& undoStack() { return *undo_; }
    // Files dropped on the window, in the drop's order: each is added, whatever its type.
    void WMDropFiles(const QStringList& paths);
    // Ctrl+Up and Ctrl+Down: the selected row one place up or down, still selected.
    void MoveRowUp();
    void MoveRowDown();
    // Ctrl+D: a copy of the selected row right below it, selected; the file is not probed again.
    void DuplicateRow();
    // Escape ends a drag, else clears the selection, else closes the window.
    void EscapePress();

    // Replaces every row by these, in their order, and sets TotalTime to the sum of their lengths.
    // A loaded row is given its name as the list held it, where that is not its caption.
    void replaceRows(const QList<PlaylistItem>& rows, const QStringList& storedNames = {});
    // Reads the file in the background and replaces the rows by its rows, or says why it cannot;
    // then is called once that is over.
    void loadFile(const QString& path, std::function<void()> then = {});
    int rowCount() const;
    PlaylistItem row(int index) const;
    QList<PlaylistItem> rows() const;

Q_SIGNALS:
    // A movie file is being opened: the notice is shown, drawn before this returns.
    void openingStarted();
    void openingEnded();
    // The Load command, or a playlist file opened from outside, is over: its rows in the list, or
    // refused, declined or cancelled. (The file is read in the background.)
    void loadOver();
    // The pause (or resume) and next buttons were pressed.
    void pauseClicked();
    void nextClicked();

protected:
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void FormShow();
    // The first selected row, or -1.
    int selectedIndex() const;
    // Makes the row the selected and current one, and brings it into view.
    void selectRow(int index);
    // Leaves no row selected and none current, so the next add goes to the end.
    void clearSelectedRow();
    void addShortcuts();
    void moveSelectedRow(int step);
    // Takes the row out and puts it back at its new place, selected and in view.
    void moveRow(RowMove move);
    // Where a new row goes: just above the selected one, or at the end when none is selected.
    int insertionRow(bool* appended) const;
    // Scrolls an appended row into view.
    void scrollToEnd();
    // Steps TotalTime by delta and shows it.
    void addToTotalTime(int64_t delta);
    void showTotalTime();
    int64_t sumOfLengths() const;
    void editMovie(int index, PlaylistItem item);
    void editBlank(int index, PlaylistItem item);
    // Opens the first file waiting to be added, in the background.
    void probeNext();
    // The probe numbered open has answered: the file's row is added, or the failure said.
    void probed(quint64 open);
    // The list and the total as they stand, and an edit that made them so from before.
    ListEdit::State listState() const;
    void recordEdit(const QString& text, ListEdit::State before);
    void showStatus();
    TMovSetup& movSetup_;
    TBlankSet& blankSet_;
    const TMixer& mixer_;
    PlaylistModel* model_ = nullptr;
    TRowDrag* rowDrag_ = nullptr;
    ModelRows* runRows_ = nullptr;
    std::optional<quint64> startRow_;
    // The files waiting to be added, the first one being opened; and the number of its open.
    struct ToAdd {
        QString path;
        // Handed over during a run: it goes at the end.
        bool handedOver = false;
    };
    QList<ToAdd> toAdd_;
    quint64 probeOpen_ = 0;
    QUndoStack* undo_ = nullptr;
    QString countdown_;
    // What the status line says of the files handed over during the run.
    QString handedOverNote_;
};
