/*
 * Provides the playlist dialog. It shows a PlaylistModel in a list view, and its buttons and keys
 * add movies and blanks, edit, move, duplicate and delete rows, and save or load KSX lists. Movies
 * are added through a queue: each path is opened in turn by a media player to learn its size and
 * length before its row is filled. Every edit takes listState before it, changes the model, steps
 * TotalTime, and then pushes a ListEdit holding the after state, so undo and redo restore the rows
 * and the shown total together. A run reads the rows through ModelRows and reports back through
 * markRows, showControls and showCountdown.
 */
#include "playlist/movielist.h"

#include "audio/mixer.h"
#include "core/background.h"
#include "core/centreonscreen.h"
#include "core/errorreport.h"
#include "core/filedialogs.h"
#include "core/filedrop.h"
#include "core/formatduration.h"
#include "core/formfont.h"
#include "core/messages.h"
#include "core/moviefiles.h"
#include "platform/mediaplayer.h"
#include "playlist/blankset.h"
#include "playlist/ksxfile.h"
#include "playlist/listerror.h"
#include "playlist/modelrows.h"
#include "playlist/movsetup.h"
#include "playlist/pathdelegate.h"
#include "playlist/playlistmodel.h"
#include "playlist/playlistrules.h"
#include "playlist/rowdrag.h"
#include "playlist/totaltime.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QScrollBar>
#include <QShortcut>
#include <QShowEvent>
#include <QStyle>
#include <QUndoStack>
#include <algorithm>

namespace {

// Labels and patterns alternate, separated by "|". The movie patterns are filled in once, when the
// program starts.
const QString MovieFilter =
    QStringLiteral("Movie File|%1|AVI File|*.AVI|QuickTime File|*.MOV|MPEG File|*.MPG;*.MPEG|"
                   "All File|*.*")
        .arg(MoviePatterns());
const QString SaveFilter = QStringLiteral("Kestrune List(*.KSX)|*.KSX");
const QString LoadFilter = QStringLiteral("Kestrune List|*.KSX");
// This text is shown as the total once every row has been cleared.
const QString ClearedTotal = QStringLiteral("00:00:00.000");

} // namespace

TMovieList::TMovieList(TMovSetup& movSetup, TBlankSet& blankSet, const TMixer& mixer,
                       QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      OpenDialog(QStringLiteral("OpenDialog"),
                 [this] { return CreateOpenDialog(this, MovieFilter); }),
      SaveDialog(QStringLiteral("SaveDialog"),
                 [this] { return CreateSaveDialog(this, SaveFilter, QStringLiteral("KSX")); }),
      LoadDialog(QStringLiteral("LoadDialog"),
                 [this] { return CreateOpenDialog(this, LoadFilter); }),
      movSetup_(movSetup), blankSet_(blankSet), mixer_(mixer) {
    setupUi(this);
    model_ = new PlaylistModel(this);
    ListView->setModel(model_);
    ApplyFormFont(this, 12);
    ApplyFormFont(ListView, 15);
    ApplyFormFont(Label1, 19);
    ApplyFormFont(AllTime, 19);
    ApplyFormFont(RunStatus, 12);
    // The dialog has a fixed size.
    setFixedSize(629, 342);

    // The loudness column took its room from the others: every column shows without scrolling.
    const int widths[] = {112, 78, 72, 70, 66, 56, 66, 80};
    // widths holds one width per column, so ColumnCount must not exceed its eight entries.
    for (int column = 0; column < PlaylistModel::ColumnCount; ++column)
        ListView->header()->resizeSection(column, widths[column]);
    // The widest value of each column but the name, and the longest total, shown whole. A cell
    // loses the focus frame's margin twice on each side (once laying out, once drawing).
    const int margin =
        2 * (ListView->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, ListView) + 1);
    // widest[i] is the sample for column i + 1, because the name column has no sample. 35999999 ms
    // is 9 h 59 min 59.999 s, just under ten hours.
    const QString widest[] = {FormatDuration(35999999),    QStringLiteral("9999,9999"),
                              QStringLiteral("9999,9999"), QStringLiteral("-999,-999"),
                              QStringLiteral("100%"),      QStringLiteral("100%"),
                              QStringLiteral("-99.9 LUFS")};
    QList<TextRoom> cells;
    for (int column = 1; column < PlaylistModel::ColumnCount; ++column)
        cells.append({widest[column - 1], widths[column] - 2 * margin});
    NarrowToFit(ListView, cells);
    NarrowToFit(AllTime, {{QStringLiteral("00:00:00.000"), AllTime->contentsRect().width()}});
    ListView->header()->setSectionsMovable(false);
    ListView->header()->setStretchLastSection(false);
    ListView->setItemDelegateForColumn(0, new PathDelegate(ListView));
    // The selection stays as visible when the list does not have the focus.
    QPalette palette = ListView->palette();
    // The active highlight colours are copied into the inactive group.
    for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    ListView->setPalette(palette);

    MediaPlayer = new TMediaPlayer(this);
    MediaPlayer->setObjectName(QStringLiteral("MediaPlayer"));
    // OnOpened carries the number of the open. probed compares it with probeOpen_ so it acts only
    // on the open it started.
    connect(MediaPlayer, &MediaDevice::OnOpened, this, &TMovieList::probed);

    connect(MovieAdd, &QPushButton::clicked, this, &TMovieList::MovieAddClick);
    connect(BlankAdd, &QPushButton::clicked, this, &TMovieList::BlankAddClick);
    connect(Setup, &QPushButton::clicked, this, &TMovieList::SetupClick);
    connect(Delete, &QPushButton::clicked, this, &TMovieList::DeleteClick);
    connect(AllClear, &QPushButton::clicked, this, &TMovieList::AllClearClick);
    connect(Save, &QPushButton::clicked, this, &TMovieList::SaveClick);
    connect(Load, &QPushButton::clicked, this, &TMovieList::LoadClick);
    // Play clears any start row, so accepting carries none, unlike PlayFromSelectedClick.
    connect(Play, &QPushButton::clicked, this, [this] {
        startRow_.reset();
        accept();
    });
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(PauseResume, &QPushButton::clicked, this, &TMovieList::pauseClicked);
    connect(NextRow, &QPushButton::clicked, this, &TMovieList::nextClicked);
    connect(ListView, &QAbstractItemView::doubleClicked, this, &TMovieList::SetupClick);
    rowDrag_ = new TRowDrag(ListView);
    // DropMove turns the source row and the gap it was dropped into into a move, or into nothing
    // to do.
    connect(rowDrag_, &TRowDrag::rowDropped, this, [this](int from, int gap) {
        if (const std::optional<RowMove> move = DropMove(from, gap, rowCount()))
            moveRow(*move);
    });
    connect(rowDrag_, &TRowDrag::emptyAreaPressed, this, &TMovieList::clearSelectedRow);
    // The model is the parent of ModelRows, so it lives exactly as long as the rows it reads.
    runRows_ = new ModelRows(*model_, model_);
    model_->setMarkIcons(style()->standardIcon(QStyle::SP_MediaPlay),
                         style()->standardIcon(QStyle::SP_ArrowRight));
    auto* playFromHere = new QAction(QStringLiteral("ここから再生"), ListView);
    playFromHere->setObjectName(QStringLiteral("PlayFromSelected"));
    playFromHere->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
    connect(playFromHere, &QAction::triggered, this, &TMovieList::PlayFromSelectedClick);
    ListView->addAction(playFromHere);
    undo_ = new QUndoStack(this);
    QAction* undo = undo_->createUndoAction(this, QStringLiteral("元に戻す"));
    undo->setObjectName(QStringLiteral("UndoEdit"));
    undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    QAction* redo = undo_->createRedoAction(this, QStringLiteral("やり直し"));
    redo->setObjectName(QStringLiteral("RedoEdit"));
    redo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    for (QAction* action : {undo, redo})
        action->setShortcutContext(Qt::WindowShortcut);
    // Adding the actions to the list view makes them show in its context menu, which lists the
    // view's actions.
    ListView->addActions({undo, redo});
    // The keys work wherever the focus is in the window, not only in the list.
    addActions({undo, redo});
    ListView->setContextMenuPolicy(Qt::ActionsContextMenu);
    addShortcuts();
}

RunRows& TMovieList::runRows() {
    return *runRows_;
}

void TMovieList::PlayFromSelectedClick() {
    const int index = selectedIndex();
    if (index < 0)
        return;
    // The row's id is kept rather than its index, so the start row is named by the row itself.
    startRow_ = model_->idAt(index);
    accept();
}

void TMovieList::markRows(quint64 onAir, quint64 next) {
    model_->setMarks(onAir, next);
    // The run is over: what was handed over during it is a row like any other.
    if (onAir == 0) {
        model_->markHandedOver(0);
        handedOverNote_.clear();
        showStatus();
    }
}

void TMovieList::showControls(bool canPause, bool paused, bool canGoNext) {
    // A paused run can always be resumed, even when pausing itself is not offered.
    PauseResume->setEnabled(canPause || paused);
    PauseResume->setText(paused ? QStringLiteral("再開") : QStringLiteral("一時停止"));
    NextRow->setEnabled(canGoNext);
}

void TMovieList::showCountdown(const QString& text) {
    countdown_ = text;
    showStatus();
}

void TMovieList::showStatus() {
    QStringList parts;
    // Empty parts are dropped, so a lone part shows without a separator; two parts are joined by a
    // full-width space.
    for (const QString& part : {countdown_, handedOverNote_}) {
        if (!part.isEmpty())
            parts << part;
    }
    RunStatus->setText(parts.join(QStringLiteral("　")));
}

ListEdit::State TMovieList::listState() const {
    return {model_->snapshot(), TotalTime, AllTime->text()};
}

// This is called after the model has changed, so listState() here is the after state. The ListEdit
// skips its first redo. Its setTotal brings back the saved total and clears the selection, because
// the restored rows may not match the current selection.
void TMovieList::recordEdit(const QString& text, ListEdit::State before) {
    undo_->push(new ListEdit(text, *model_, std::move(before), listState(),
                             [this](const ListEdit::State& state) {
                                 TotalTime = state.totalMs;
                                 AllTime->setText(state.totalText);
                                 clearSelectedRow();
                             }));
}

void TMovieList::addShortcuts() {
    const struct {
        QKeySequence keys;
        void (TMovieList::*handler)();
    } shortcuts[] = {
        {QKeySequence(Qt::Key_Delete), &TMovieList::DeleteClick},
        {QKeySequence(Qt::Key_Return), &TMovieList::SetupClick},
        {QKeySequence(Qt::Key_Enter), &TMovieList::SetupClick},
        {QKeySequence(Qt::Key_Insert), &TMovieList::BlankAddClick},
        {QKeySequence(Qt::CTRL | Qt::Key_S), &TMovieList::SaveClick},
        {QKeySequence(Qt::CTRL | Qt::Key_O), &TMovieList::LoadClick},
        {QKeySequence(Qt::CTRL | Qt::Key_D), &TMovieList::DuplicateRow},
        {QKeySequence(Qt::CTRL | Qt::Key_Up), &TMovieList::MoveRowUp},
        {QKeySequence(Qt::CTRL | Qt::Key_Down), &TMovieList::MoveRowDown},
        {QKeySequence(Qt::Key_Escape), &TMovieList::EscapePress},
    };
    // Each QShortcut belongs to the dialog. Its default window context lets the key fire anywhere
    // in the window.
    for (const auto& [keys, handler] : shortcuts)
        connect(new QShortcut(keys, this), &QShortcut::activated, this, handler);
}

TMovieList::~TMovieList() = default;

void TMovieList::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only a show the program asks for centres the dialog and enables drops; one the system makes,
    // such as restoring it, does neither.
    if (!event->spontaneous()) {
        CentreOnScreen(this);
        FormShow();
    }
}

void TMovieList::FormShow() {
    setAcceptDrops(true);
}

void TMovieList::dragEnterEvent(QDragEnterEvent* event) {
    AcceptFileDrag(event);
}

void TMovieList::dropEvent(QDropEvent* event) {
    TakeFileDrop(event, this, [this](const QStringList& paths) { WMDropFiles(paths); });
}

void TMovieList::WMDropFiles(const QStringList& paths) {
    raise();
    activateWindow();
    // Each path joins the add queue, so dropped files are probed and added in order.
    for (const QString& path : paths)
        AddMovie(path);
}

int TMovieList::rowCount() const {
    return model_->rowCount();
}

PlaylistItem TMovieList::row(int index) const {
    return model_->item(index);
}

QList<PlaylistItem> TMovieList::rows() const {
    return model_->items();
}

// Every selected cell of every column counts; the lowest row among them is returned, and -1 when
// nothing is selected.
int TMovieList::selectedIndex() const {
    int first = -1;
    for (const QModelIndex& index : ListView->selectionModel()->selectedIndexes()) {
        if (first < 0 || index.row() < first)
            first = index.row();
    }
    return first;
}

int TMovieList::insertionRow(bool* appended) const {
    const int selected = selectedIndex();
    *appended = selected < 0;
    // With a selection, the new row goes at the selected index, above that row; otherwise it goes
    // at the end. appended must point to a bool.
    return *appended ? rowCount() : selected;
}

void TMovieList::scrollToEnd() {
    // The layout is done first so a new last row has a rectangle. A row height of 0, as for an
    // empty list, stops here.
    ListView->doItemsLayout();
    const int rowHeight = ListView->visualRect(model_->index(0, 0)).height();
    if (rowHeight <= 0)
        return;
    const int perPage = ListView->viewport()->height() / rowHeight;
    // With no row at the top, indexAt gives -1, which counts as row 0.
    const int top = ListView->indexAt(QPoint(0, 0)).row();
    const int rows = RowsToScroll(std::max(top, 0), perPage, rowCount());
    QScrollBar* bar = ListView->verticalScrollBar();
    bar->setValue(bar->value() + rows);
}

int64_t TMovieList::sumOfLengths() const {
    // The sum is 64-bit, so many long rows cannot overflow before ClampedTotal brings it into
    // range.
    int64_t sum = 0;
    for (int i = 0; i < rowCount(); ++i)
        sum += SubItemNumber(row(i), SubLengthMs);
    return sum;
}

void TMovieList::addToTotalTime(int64_t delta) {
    const std::optional<int32_t> stepped = SteppedTotal(TotalTime, delta);
    // When SteppedTotal gives no value, the total is worked out again from every row and clamped.
    TotalTime = stepped ? *stepped : ClampedTotal(sumOfLengths());
    showTotalTime();
}

void TMovieList::showTotalTime() {
    AllTime->setText(FormatDuration(TotalTime));
}

void TMovieList::AddMovie(const QString& path) {
    toAdd_ << ToAdd{path, false};
    // Only the first entry in the queue starts a probe. Later entries wait until probed finishes
    // the one before them.
    if (toAdd_.size() == 1)
        probeNext();
}

void TMovieList::AddHandedOver(const QString& path) {
    toAdd_ << ToAdd{path, true};
    if (toAdd_.size() == 1)
        probeNext();
}

void TMovieList::probeNext() {
    Q_EMIT openingStarted();
    MediaPlayer->setFileName(toAdd_.constFirst().path);
    // This is taken as the number the coming open will report. OnOpened from any other open is
    // then ignored.
    probeOpen_ = MediaPlayer->lastOpen() + 1;
    MediaPlayer->BeginOpen();
}

void TMovieList::probed(quint64 open) {
    if (open != probeOpen_ || toAdd_.isEmpty())
        return;
    // The pending number is reset, so a repeated signal for the same open does nothing.
    probeOpen_ = 0;
    const auto [path, handedOver] = toAdd_.constFirst();
    // A failed open shows its message and adds no row. The entry is still removed and the next
    // path is probed.
    if (const MediaFailure failure = MediaPlayer->failure()) {
        ShowMessage(failure.text);
    } else {
        ListEdit::State before = listState();
        // A handed-over movie always goes last, and appended starts true for it so the view
        // scrolls down.
        bool appended = handedOver;
        const int at = handedOver ? rowCount() : insertionRow(&appended);
        // The row is in the list, still empty, while a box says the movie is too large.
        model_->insertItem(at, PlaylistItem{});
        // The persistent index follows the row while the too-large box runs. If the row is removed
        // meanwhile, it becomes invalid and nothing is filled in.
        const QPersistentModelIndex added = model_->index(at, 0);
        const QRect rect = MediaPlayer->DisplayRect();
        const QSize natural(rect.width() - rect.left(), rect.height() - rect.top());
        const NewMoviePlacement placement = PlacementForNewMovie(natural, PlayerSettings);
        if (placement.tooLarge)
            ShowListError(MovieTooLarge);
        const int32_t lengthMs = MediaPlayer->Length();
        if (added.isValid()) {
            model_->setItem(added.row(),
                            NewMovieItem(path, lengthMs, natural, placement.shown,
                                         placement.position, mixer_.GetMasterVolume(), mixer_.GetWaveVolume()));
            // The total grows by the new row's length.
            addToTotalTime(lengthMs);
            recordEdit(QStringLiteral("ムービーの追加"), std::move(before));
            if (handedOver) {
                // The row is marked by its id, and the note stays in the status line until
                // markRows reports that nothing is on air.
                model_->markHandedOver(model_->idAt(added.row()));
                handedOverNote_ =
                    QStringLiteral("「%1」を最後の行に加えました").arg(QFileInfo(path).fileName());
                showStatus();
            }
        }
        MediaPlayer->Close();
        if (appended)
            scrollToEnd();
    }
    // The entry is removed only here, so paths added during a probe queue behind it instead of
    // starting a second open.
    toAdd_.removeFirst();
    Q_EMIT openingEnded();
    if (!toAdd_.isEmpty())
        probeNext();
}

void TMovieList::MovieAddClick() {
    const QString path = RunOpenDialog(*OpenDialog);
    if (!path.isEmpty())
        AddMovie(path);
}

void TMovieList::BlankAddClick() {
    bool appended = false;
    const int at = insertionRow(&appended);
    const PlaylistItem blank = NewBlankItem();
    ListEdit::State before = listState();
    model_->insertItem(at, blank);
    // The blank's own length is added, whatever NewBlankItem gives it.
    addToTotalTime(SubItemNumber(blank, SubLengthMs));
    recordEdit(QStringLiteral("空白の追加"), std::move(before));
    if (appended)
        scrollToEnd();
}

void TMovieList::DeleteClick() {
    const int selected = selectedIndex();
    if (selected < 0)
        return;
    // The length is read before the row goes, so the total can be stepped down by it.
    const int32_t lengthMs = SubItemNumber(row(selected), SubLengthMs);
    ListEdit::State before = listState();
    model_->removeRows(selected, 1);
    // The view hands the selection on to a neighbour of a removed current row; a second press
    // would then delete that one unasked, and the next add would land above it.
    clearSelectedRow();
    addToTotalTime(-int64_t{lengthMs});
    recordEdit(QStringLiteral("削除"), std::move(before));
}

void TMovieList::MoveRowUp() {
    moveSelectedRow(-1);
}

void TMovieList::MoveRowDown() {
    moveSelectedRow(1);
}

void TMovieList::moveSelectedRow(int step) {
    // StepMove gives no move when the step cannot be made from the selected row.
    if (const std::optional<RowMove> move = StepMove(selectedIndex(), step, rowCount()))
        moveRow(*move);
}

void TMovieList::moveRow(RowMove move) {
    // The row itself moves, so every text and hidden value of the row goes with it. The model
    // puts it before the row that stands at the destination before the move.
    ListEdit::State before = listState();
    // The destination follows the before-the-move rule, so moving down needs one more. Moving row
    // 2 to 3 passes 4, and the row lands at index 3. Moving row 3 to 2 passes 2.
    model_->moveRow({}, move.from, {}, move.to > move.from ? move.to + 1 : move.to);
    recordEdit(QStringLiteral("移動"), std::move(before));
    // The moved row stays selected, so pressing Ctrl+Up again keeps moving the same row.
    selectRow(move.to);
}

void TMovieList::DuplicateRow() {
    const int selected = selectedIndex();
    const std::optional<int> at = DuplicateIndex(selected, rowCount());
    if (!at)
        return;
    ListEdit::State before = listState();
    model_->insertCopy(selected, *at);
    // The copy's length, read at its new index, is added to the total.
    addToTotalTime(SubItemNumber(row(*at), SubLengthMs));
    recordEdit(QStringLiteral("複製"), std::move(before));
    selectRow(*at);
}

void TMovieList::EscapePress() {
    // Escape first ends a drag, then clears a selection, and only with neither does it close the
    // dialog as cancelled.
    if (rowDrag_->isDragging())
        rowDrag_->cancel();
    else if (selectedIndex() >= 0)
        clearSelectedRow();
    else
        reject();
}

void TMovieList::selectRow(int index) {
    const QModelIndex row = model_->index(index, 0);
    ListView->setCurrentIndex(row);
    ListView->scrollTo(row);
}

void TMovieList::clearSelectedRow() {
    // Both the current index and the selection are cleared, so selectedIndex gives -1 and the next
    // add appends.
    ListView->setCurrentIndex({});
    ListView->clearSelection();
}

void TMovieList::AllClearClick() {
    if (!AskYesNo(QStringLiteral("全削除"), QStringLiteral("全削除してよろしいですか？")))
        return;
    ListEdit::State before = listState();
    // The total is set to zero directly instead of being stepped, and its text is the fixed
    // cleared text.
    model_->setItems({});
    TotalTime = 0;
    AllTime->setText(ClearedTotal);
    recordEdit(QStringLiteral("全削除"), std::move(before));
}

void TMovieList::SetupClick() {
    const int selected = selectedIndex();
    if (selected < 0)
        return;
    PlaylistItem item = row(selected);
    // Movies open the movie setup dialog; anything else is a blank and asks for its length in
    // seconds.
    if (IsMovie(item))
        editMovie(selected, std::move(item));
    else
        editBlank(selected, std::move(item));
}

void TMovieList::editMovie(int index, PlaylistItem item) {
    movSetup_.FillFrom(item, PlayerSettings);
    if (movSetup_.exec() != QDialog::Accepted)
        return;
    movSetup_.TakeInto(item);
    // An unchanged item records no edit. The total is left alone either way.
    if (item == row(index))
        return;
    ListEdit::State before = listState();
    model_->setItem(index, item);
    recordEdit(QStringLiteral("設定の変更"), std::move(before));
}

void TMovieList::editBlank(int index, PlaylistItem item) {
    // Integer division drops the milliseconds: a 2500 ms blank is offered as 2 s.
    const int32_t oldSeconds = SubItemNumber(item, SubLengthMs) / 1000;
    const std::optional<int32_t> seconds = blankSet_.AskSeconds(oldSeconds);
    if (!seconds)
        return;
    const int64_t lengthMs = int64_t{*seconds} * 1000;
    // The sub-items are padded with empty strings until index SubLengthMs exists.
    while (item.subItems.size() <= SubLengthMs)
        item.subItems.append(QString());
    item.subItems[SubLengthMs] = QString::number(lengthMs);
    item.subItems[SubTime] = FormatDuration(lengthMs);
    ListEdit::State before = listState();
    model_->setItem(index, item);
    // The step is measured against the whole seconds offered. Going from 2500 ms, offered as 2 s,
    // to 5 s adds 5000 − 2000 = 3000.
    addToTotalTime(lengthMs - int64_t{oldSeconds} * 1000);
    recordEdit(QStringLiteral("空白の長さの変更"), std::move(before));
}

void TMovieList::SaveClick() {
    const QString path = RunOpenDialog(*SaveDialog);
    if (path.isEmpty())
        return;
    const QList<PlaylistItem> list = rows();
    // The model's stored names are written along with the rows.
    const PlaylistWriteResult result = WritePlaylistFile(path, list, model_->storedNames());
    switch (result.outcome) {
    case PlaylistWriteResult::Written:
        break;
    case PlaylistWriteResult::SaveFailed:
        ShowListError(ListSaveFailed, result.reason);
        break;
    case PlaylistWriteResult::NameDoesNotFit:
        ShowStopMessage(QStringLiteral("Error"),
                        NameDoesNotFitText(result.row, list.value(result.row).caption));
        break;
    }
}

void TMovieList::LoadClick() {
    if (rowCount() > 0 && !AskYesNo(QStringLiteral("Load"),
                                    QStringLiteral("現在あるリストが消滅しますがよろしいですか？"))) {
        // Declining or cancelling still emits loadOver, so whoever waits for a load hears that it
        // is over.
        Q_EMIT loadOver();
        return;
    }
    const QString path = RunOpenDialog(*LoadDialog);
    if (path.isEmpty()) {
        Q_EMIT loadOver();
        return;
    }
    loadFile(path);
}

void TMovieList::OpenPlaylistFile(const QString& path, std::function<void()> then) {
    if (rowCount() > 0 && !AskYesNo(QStringLiteral("Load"),
                                    QStringLiteral("現在あるリストが消滅しますがよろしいですか？"))) {
        // then runs on every path: when the user declines, and after the read finishes whether it
        // worked or failed.
        if (then)
            then();
        Q_EMIT loadOver();
        return;
    }
    loadFile(path, std::move(then));
}

// The file is read off the interface thread: a disk or share that does not answer holds up no
// window. The list read replaces the rows as it stands when the read is done.
void TMovieList::loadFile(const QString& path, std::function<void()> then) {
    RunInBackground(
        this, [path] { return ReadPlaylistFile(path); },
        [this, then = std::move(then)](const PlaylistReadResult& result) {
            // A refused or unreadable file shows its code, and the rows are left as they were.
            if (result.error) {
                ShowListError(*result.error);
            } else {
                replaceRows(result.rows, result.storedNames);
                // A damaged list still replaces the rows, and the box gives how many were read.
                if (result.damaged)
                    ShowStopMessage(QStringLiteral("Error"), DamagedListText(result.rows.size()));
            }
            if (then)
                then();
            Q_EMIT loadOver();
        });
}

void TMovieList::replaceRows(const QList<PlaylistItem>& rows, const QStringList& storedNames) {
    ListEdit::State before = listState();
    model_->setItems(rows, storedNames);
    int64_t sum = 0;
    for (const PlaylistItem& row : rows)
        sum += SubItemNumber(row, SubLengthMs);
    // The total is worked out again from the rows read and clamped. The load is recorded as an
    // edit, so it can be undone.
    TotalTime = ClampedTotal(sum);
    showTotalTime();
    recordEdit(QStringLiteral("読み込み"), std::move(before));
}
