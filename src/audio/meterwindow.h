#pragma once

#include "audio/ticktimer.h"
#include "ui_meterwindow.h"

#include <QWidget>
#include <array>
#include <cstdint>
#include <optional>

class QAction;
class QMenu;
class ShowState;
class TAnalyzeWin;
class TMixer;

// The level meter: the live left and right output levels as bars of nine segments with their held
// maxima, and the master and wave volume bars. A timer samples the mixer's peak meter while the
// window is shown (at a 1 ms interval without waking a thousand times a second: see TickTimer);
// the right-click menu sets the interval and the volume correction.
class TMeterWindow : public QWidget, public Ui::TMeterWindow {
    Q_OBJECT
public:
    // Sets up the mixer and loads the interval and the volume correction. The meter opens beside
    // the main window when there is one, and shows an analysis's result in its window.
    TMeterWindow(ShowState& show, TAnalyzeWin& analysis, TMixer& mixer,
                 const QWidget* mainWindow = nullptr, QWidget* parent = nullptr);
    // Closes the mixer and stores the interval and the volume correction.
    ~TMeterWindow() override;

    QMenu* PopupMenu1 = nullptr;
    QMenu* K1 = nullptr;
    QAction* K2 = nullptr;
    QAction* N1ms = nullptr;
    QAction* N5ms = nullptr;
    QAction* N10ms = nullptr;
    QAction* N50ms = nullptr;
    QAction* N100ms = nullptr;
    TickTimer* Timer = nullptr;

    // The highest left and right levels in percent since the last Clear.
    int64_t MaxLevelLeft = 0;
    int64_t MaxLevelRight = 0;
    // The timer interval in milliseconds and the volume correction, as stored in the settings.
    int32_t Interval = 0;
    bool Volflag = false;

    // One level sample: of the level now, or as at the steady-clock moment its tick was due. With
    // more ticks following at once, the bars are left for the last of them to draw.
    void TimerTimer(std::optional<int64_t> dueSteadyNs = std::nullopt, bool moreFollow = false);
    void RefreshVolumeDisplay();
    void MasterVolScroll(int position);
    void WaveVolScroll(int position);
    void K2Click();
    void ClearButtonClick();
    void AnalyzeButtonClick();
    // Ends an armed analysis and shows its result.
    void FinishAnalysis();
    // A play is over: an armed analysis ends with it.
    void playEnded();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void FormShow();
    void FormHide();
    void chooseInterval(QAction* item, int32_t interval);
    // The level tick's reading and arithmetic, the analysis step and the held levels.
    void sampleLevels(std::optional<int64_t> dueSteadyNs);
    void showSegments(const std::array<TShape*, 9>& bar, int lit);
    // Opens the analysis window outside the television's region, or waits for the stage to go.
    void showAnalysis();

    ShowState& show_;
    TAnalyzeWin& analysis_;
    TMixer& mixer_;
    const QWidget* mainWindow_;
    std::array<TShape*, 9> leftBar_{};
    std::array<TShape*, 9> rightBar_{};
    // The segments the latest tick lit in each bar.
    int litLeft_ = 0;
    int litRight_ = 0;
    bool volOverShown_ = false;
    bool analysisWaiting_ = false;
};
