#include "audio/meterwindow.h"

#include "audio/analyzewin.h"
#include "audio/levelanalysis.h"
#include "audio/levelmath.h"
#include "audio/mixer.h"
#include "core/formfont.h"
#include "core/log.h"
#include "core/messages.h"
#include "core/offtelevision.h"
#include "core/placeoutside.h"
#include "core/settingsstore.h"
#include "core/showstate.h"
#include "platform/outputstage.h"
#include "platform/screennow.h"
#include "platform/settingskey.h"

#include <QActionGroup>
#include <QMenu>
#include <QShowEvent>
#include <algorithm>

namespace {

// A title bar's height and more, for the analysis window before the window manager framed it.
constexpr int TitleBarAllowance = 32;

} // namespace

namespace {

QString percentText(int64_t percent) {
    return QStringLiteral("%1%").arg(percent);
}

} // namespace

TMeterWindow::TMeterWindow(ShowState& show, TAnalyzeWin& analysis, TMixer& mixer,
                           const QWidget* mainWindow, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), show_(show), analysis_(analysis),
      mixer_(mixer), mainWindow_(mainWindow) {
    setupUi(this);
    ApplyFormFont(this, 12);
    for (QLabel* heading : {Label1, Label2})
        ApplyFormFont(heading, 12, true);
    setFixedSize(141, 215);
    // The Gothic font's digits are wider than the classic ones: narrowed, "100%" needs 26 pixels,
    // and the percent labels are 28 wide (not 24) at the same right edges, so no digit is cut off.
    for (QLabel* percent : {LMaxLevel, RMaxLevel, MVol, WVol}) {
        QFont narrow = percent->font();
        narrow.setStretch(80);
        percent->setFont(narrow);
    }
    NarrowLabelsToFit(this);
    leftBar_ = {L_Vol_1, L_Vol_2, L_Vol_3, L_Vol_4, L_Vol_5, L_Vol_6, L_Vol_7, L_Vol_8, L_Vol_9};
    rightBar_ = {R_Vol_1, R_Vol_2, R_Vol_3, R_Vol_4, R_Vol_5, R_Vol_6, R_Vol_7, R_Vol_8, R_Vol_9};
    for (TShape* segment : leftBar_)
        segment->hide();
    for (TShape* segment : rightBar_)
        segment->hide();
    L_Vol_9->setOutlined(false);

    Timer = new TickTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(10);
    connect(Timer, &TickTimer::timeout, this,
            [this](qint64 due, bool moreFollow) { TimerTimer(due, moreFollow); });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    K1 = PopupMenu1->addMenu(QStringLiteral("更新間隔"));
    K1->setObjectName(QStringLiteral("K1"));
    auto* intervals = new QActionGroup(this);
    intervals->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    const std::pair<QAction**, int32_t> items[] = {
        {&N1ms, 1}, {&N5ms, 5}, {&N10ms, 10}, {&N50ms, 50}, {&N100ms, 100}};
    for (const auto& [item, interval] : items) {
        *item = K1->addAction(QStringLiteral("%1ms").arg(interval));
        (*item)->setObjectName(QStringLiteral("N%1ms").arg(interval));
        (*item)->setCheckable(true);
        intervals->addAction(*item);
        QAction* action = *item;
        const int32_t value = interval;
        connect(action, &QAction::triggered, this,
                [this, action, value] { chooseInterval(action, value); });
    }
    K2 = PopupMenu1->addAction(QStringLiteral("ボリューム補正"));
    K2->setObjectName(QStringLiteral("K2"));
    K2->setCheckable(true);
    connect(K2, &QAction::triggered, this, &TMeterWindow::K2Click);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(mapToGlobal(at)); });
    // A scroll bar's own menu (English, with a "Bottom" that mutes at one click) gives way to the
    // window's.
    for (QScrollBar* bar : {MasterVol, WaveVol})
        bar->setContextMenuPolicy(Qt::NoContextMenu);

    // The bars react to the user's moves only; the program setting them is no volume change.
    connect(MasterVol, &QScrollBar::actionTriggered, this,
            [this] { MasterVolScroll(MasterVol->sliderPosition()); });
    connect(WaveVol, &QScrollBar::actionTriggered, this,
            [this] { WaveVolScroll(WaveVol->sliderPosition()); });
    connect(ClearButton, &QPushButton::clicked, this, &TMeterWindow::ClearButtonClick);
    connect(AnalyzeButton, &QPushButton::clicked, this, &TMeterWindow::AnalyzeButtonClick);

    // An analysis that found no room beside the stage opens when the stage goes.
    connect(&show_, &ShowState::stageShownChanged, this, [this](bool shown) {
        if (!shown && analysisWaiting_)
            showAnalysis();
    });

    // The mixer first: a failed set-up hides the window, which is hidden already.
    if (!mixer_.OpenMixer())
        hide();
    LoadMeterSettings(Interval, Volflag);
    for (const auto& [item, interval] : items) {
        if (interval == Interval) {
            (*item)->setChecked(true);
            Timer->setInterval(interval);
        }
    }
}

TMeterWindow::~TMeterWindow() {
    mixer_.CloseMixer();
    try {
        SaveMeterSettings(Interval, Volflag);
    } catch (const SettingsKeyError&) {
        // The program is ending: a key that cannot be written keeps its old values.
    }
}

void TMeterWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TMeterWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        FormHide();
}

void TMeterWindow::FormShow() {
    if (mainWindow_)
        move(mainWindow_->x() + 213, mainWindow_->y());
    KeepOffTelevision(*this);
    RefreshVolumeDisplay();
    ClearButtonClick();
    K2->setChecked(Volflag);
    Timer->start();
}

void TMeterWindow::FormHide() {
    Timer->stop();
}

void TMeterWindow::showSegments(const std::array<TShape*, 9>& bar, int lit) {
    for (int i = 0; i < 9; ++i) {
        const bool on = i < lit;
        // Only a change of state redraws.
        if (bar[i]->isHidden() == on)
            bar[i]->setVisible(on);
    }
}

void TMeterWindow::TimerTimer(std::optional<int64_t> dueSteadyNs, bool moreFollow) {
    sampleLevels(dueSteadyNs);
    // A segment switched on and off again between two frames would cost a redraw and show
    // nothing: the bars show what the last tick before drawing measured.
    if (!moreFollow) {
        showSegments(leftBar_, litLeft_);
        showSegments(rightBar_, litRight_);
    }
}

void TMeterWindow::sampleLevels(std::optional<int64_t> dueSteadyNs) {
    if (!mixer_.state().MixerReady || !mixer_.state().PeakControlId)
        return;
    const std::optional<PeakLevels> peaks = mixer_.ReadPeakLevels(dueSteadyNs);
    if (!peaks)
        return;
    const VolumeCorrection correction = mixer_.ReadVolumeCorrection(Volflag);
    const ChannelLevel left = LeftChannelLevel(peaks->left, mixer_.state().PeakRange, correction);
    litLeft_ = left.segments;
    const ChannelLevel right =
        RightChannelLevel(peaks->right, mixer_.state().PeakRange, correction);

    if (CountLevel(analysis_.LevelHistogram, show_.AnalysisArmed(), show_.MovieActive(),
                   left.percent, right.percent) == LevelCount::OutOfRange &&
        !volOverShown_) {
        // Further ticks go on while the message is up; they open no second one.
        volOverShown_ = true;
        ShowMessage(QStringLiteral("Vol Over!"));
        volOverShown_ = false;
    }

    if (MaxLevelLeft < left.percent) {
        MaxLevelLeft = left.percent;
        LMaxLevel->setText(percentText(MaxLevelLeft));
    }
    if (MaxLevelRight < right.percent) {
        MaxLevelRight = right.percent;
        RMaxLevel->setText(percentText(MaxLevelRight));
    }
    litRight_ = right.segments;
}

void TMeterWindow::RefreshVolumeDisplay() {
    MasterVol->setValue(100 - mixer_.GetMasterVolume());
    WaveVol->setValue(100 - mixer_.GetWaveVolume());
    MVol->setText(percentText(100 - MasterVol->value()));
    WVol->setText(percentText(100 - WaveVol->value()));
}

void TMeterWindow::MasterVolScroll(int position) {
    if (!mixer_.state().MixerReady)
        return;
    mixer_.SetMasterVolume(100 - position);
    MVol->setText(percentText(100 - position));
}

void TMeterWindow::WaveVolScroll(int position) {
    if (!mixer_.state().MixerReady)
        return;
    mixer_.SetWaveVolume(100 - position);
    WVol->setText(percentText(100 - position));
}

void TMeterWindow::chooseInterval(QAction* item, int32_t interval) {
    item->setChecked(true);
    Interval = interval;
    Timer->setInterval(interval);
}

void TMeterWindow::K2Click() {
    Volflag = !Volflag;
    K2->setChecked(Volflag);
}

void TMeterWindow::ClearButtonClick() {
    MaxLevelLeft = 0;
    MaxLevelRight = 0;
    LMaxLevel->setText(QStringLiteral("0%"));
    RMaxLevel->setText(QStringLiteral("0%"));
}

void TMeterWindow::AnalyzeButtonClick() {
    if (show_.AnalysisArmed())
        return;
    analysis_.LevelHistogram.fill(0);
    analysis_.HeardLoudness.reset();
    OutputStage::instance().beginHeardLoudness();
    qCDebug(lcAudio) << "analysis armed";
    show_.setAnalysisArmed(true);
    AnalyzeButton->setEnabled(false);
}

void TMeterWindow::FinishAnalysis() {
    qCDebug(lcAudio) << "analysis finished, highest count"
                     << HistogramMaxCount(analysis_.LevelHistogram);
    analysis_.HeardLoudness = OutputStage::instance().endHeardLoudness();
    show_.setAnalysisArmed(false);
    AnalyzeButton->setEnabled(true);
    showAnalysis();
}

void TMeterWindow::playEnded() {
    if (show_.AnalysisArmed())
        FinishAnalysis();
}

void TMeterWindow::showAnalysis() {
    analysisWaiting_ = false;
    // The analysis never covers the television's region: beside this window when it is shown,
    // else where it was, or at the nearest side of the region.
    const QRect television = TelevisionRegion(PlayerSettings);
    const QPoint preferred = isVisible() ? QPoint(frameGeometry().right() + 1, frameGeometry().y())
                                         : analysis_.frameGeometry().topLeft();
    const QSize frame =
        analysis_.frameGeometry().size().expandedTo(analysis_.size() + QSize(0, TitleBarAllowance));
    const std::optional<QPoint> spot =
        PlaceOutside(PrimaryScreenNow(), television, frame, preferred);
    if (!spot && show_.StageShown()) {
        // No room beside the stage (a switched display mode): it opens when the stage goes.
        qCDebug(lcAudio) << "analysis waits for the stage to go";
        analysisWaiting_ = true;
        return;
    }
    analysis_.hide();
    if (spot)
        analysis_.move(*spot);
    analysis_.show();
    analysis_.raise();
}
