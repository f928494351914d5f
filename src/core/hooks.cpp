/*
 * Storage for the start-up hooks: each starts empty, and MainForm null, until its window sets it.
 */
#include "core/hooks.h"

std::function<void()> FinishAnalysis;
std::function<void()> RefreshVolumeDisplay;
std::function<void(const QString&)> MoviePlay;
std::function<void()> StageHidden;
std::function<void()> ShowOpeningNotice;
std::function<void()> HideOpeningNotice;
QWidget* MainForm = nullptr;
