#pragma once

#include <QColor>
#include <QString>

// What a point of the stage shows, told by the colours of the solid-colour and checkerboard
// fixtures: for reading the stage over time, across the change from one movie to the next.
enum class SeenColour { Black, Solid, Checker, Other };

SeenColour SeenColourOf(const QColor& colour);
QString NameOf(SeenColour seen);
