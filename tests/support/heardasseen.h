#pragma once

#include "support/heardsound.h"

#include <QColor>
#include <QList>
#include <QPoint>
#include <QString>

class QWidget;

// Reading a play of the colour-step movies (ColourSteps, ColourStepsShort) as the television shows
// it and as the speakers play it: the stage's colour over time beside the pitch heard over time.
// Red is heard at 440 Hz, green at 880 Hz, blue at 1320 Hz.

enum class StepColour { Black, Red, Green, Blue, Other };

StepColour StepColourOf(const QColor& colour);
QString NameOf(StepColour colour);
// The pitch heard with the colour; 0 for black and other colours.
int PitchOf(StepColour colour);
// 440, 880 and 1320.
QList<int> StepPitches();

// The middle of the stage (or a point of the screen), read from the X server each time it is
// sampled, timed on the steady clock.
class StageColours {
public:
    void sample(QWidget* stage);
    void sampleScreenAt(const QPoint& point);
    QList<Stretch<StepColour>> stretches(double minimumMs = 30) const;

private:
    void add(StepColour colour);
    QList<Stretch<StepColour>> samples_;
};

// One movie as seen and heard: a red stretch and the green and blue that follow it.
struct MovieHeardAndSeen {
    // When each step was seen first, and when its pitch was first heard (-1: not heard near it).
    QList<double> seenMs;
    QList<double> heardMs;
    // How long each step's pitch was heard, and when the last step's pitch stopped.
    QList<double> heardLengthMs;
    double lastHeardUntilMs = -1;

    bool whole() const { return seenMs.size() == 3; }
    // The largest gap between a step seen and its pitch heard, in ms (a huge one when not heard).
    double worstOffsetMs() const;
    // The pitch of every step heard, in ms.
    double heardMsTotal() const;
    // The end of the sound against the end of the movie: its last step seen plus the step's length.
    double endOffsetMs(double stepMs) const;
    QString describe(double stepMs) const;
};

// The movies played, each from a red stretch to the next red (or the end), matched with the
// pitches heard. A stretch of a step's pitch counts for the step when it starts within 500 ms of
// the step's colour.
QList<MovieHeardAndSeen> MatchHeardAndSeen(const QList<Stretch<StepColour>>& seen,
                                           const QList<Stretch<int>>& heard);
