#pragma once

#include <QString>

class QWidget;

// The program's title: the caption of its plain message boxes and error boxes.
inline const QString ApplicationTitle = QStringLiteral("Kestrune");

// Every box stays on top so that it is never hidden behind the stage, shows its text as plain
// text, and keeps a normal size: a line too wide for it (a long file name) is shortened in the
// middle, keeping the start of the folder and the file name.

// A plain message box: the title as caption, the text and one OK button. One that comes while
// another plain message box stands is counted in that box (「ほか N 件」) and returns at once.
void ShowMessage(const QString& text);
// The failure handlers' box: the title as caption, the error icon, the text.
void ShowFailure(const QString& text);
// A box with one OK button and the stop icon.
void ShowStopMessage(const QString& caption, const QString& text);
// Yes/No question with the question icon and No as the default; true for Yes.
bool AskYesNo(const QString& caption, const QString& text);
