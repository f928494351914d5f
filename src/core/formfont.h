#pragma once

#include <QList>
#include <QString>

class QWidget;

// The interface font of every window, asked for by its Windows name; a Japanese Gothic font
// installed with the program stands in for it.
inline constexpr const char* FormFontFamily = "ＭＳ Ｐゴシック";

// Registers the substitutes for the interface font; called once before any window exists.
void RegisterFormFontSubstitutes();
// Gives the widget the interface font at a size in pixels (form sizes are pixels, not points).
void ApplyFormFont(QWidget* widget, int pixelSize, bool bold = false);

// A text and the width in pixels a form gives it.
struct TextRoom {
    QString text;
    int room = 0;
};

// The substitute font is wider than the one the forms were measured in, above all in Latin letters
// and digits. Narrows the widget's font (its stretch, the size and height kept) just enough that
// every text fits its room; a widget whose texts fit already is left alone.
void NarrowToFit(QWidget* widget, const QList<TextRoom>& texts);
// Narrows each single-line label of the window that does not show its text whole.
void NarrowLabelsToFit(QWidget* window);
