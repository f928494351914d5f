/*
 * Turns what the stage shows and what is heard into comparable timelines for the colour-step
 * movies. Samples of the stage's centre pixel or one screen pixel are classed as step colours and
 * kept as stretches, each lasting until the next sample. MatchHeardAndSeen then walks the seen
 * stretches, starting a movie at each red and expecting green then blue. For each step it pairs
 * the nearest heard stretch of that step's pitch, from which MovieHeardAndSeen reports offsets and
 * lengths.
 */
#include "support/heardasseen.h"

#include "support/shownimage.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A heard stretch pairs with a seen step only if their starts lie at most this far apart.
constexpr double MatchWindowMs = 500;
// Stands for a step never heard in worstOffsetMs and endOffsetMs; describe tests for it to print
// "-".
constexpr double NotHeard = std::numeric_limits<double>::max() / 4;

} // namespace

// Loose thresholds accept JPEG-shifted colours; black is tested first. For example (200, 60, 40)
// is Red and (0, 255, 0) is Green, while grey (128, 128, 128) is Other.
StepColour StepColourOf(const QColor& c) {
    const int r = c.red(), g = c.green(), b = c.blue();
    if (r < 40 && g < 40 && b < 40)
        return StepColour::Black;
    if (r > 180 && g < 80 && b < 80)
        return StepColour::Red;
    if (g > 180 && r < 80 && b < 80)
        return StepColour::Green;
    if (b > 180 && r < 80 && g < 80)
        return StepColour::Blue;
    return StepColour::Other;
}

QString NameOf(StepColour colour) {
    switch (colour) {
    case StepColour::Black:
        return QStringLiteral("black");
    case StepColour::Red:
        return QStringLiteral("red");
    case StepColour::Green:
        return QStringLiteral("green");
    case StepColour::Blue:
        return QStringLiteral("blue");
    case StepColour::Other:
        break;
    }
    return QStringLiteral("other");
}

// 440, 880 and 1320 Hz are the pitches that FF_COLOUR_STEPS plays under red, green and blue; every
// other class gives 0.
int PitchOf(StepColour colour) {
    switch (colour) {
    case StepColour::Red:
        return 440;
    case StepColour::Green:
        return 880;
    case StepColour::Blue:
        return 1320;
    default:
        return 0;
    }
}

QList<int> StepPitches() {
    return {440, 880, 1320};
}

// Classes the centre pixel of the shown image; a null image is recorded as Other, so a sample is
// taken on every call.
void StageColours::sample(QWidget* stage) {
    const QImage shown = ShownImage(stage);
    add(shown.isNull() ? StepColour::Other
                       : StepColourOf(shown.pixelColor(shown.width() / 2, shown.height() / 2)));
}

// Grabs one pixel of the primary screen at that point; window id 0 grabs from the whole screen.
void StageColours::sampleScreenAt(const QPoint& point) {
    const QImage shown =
        QGuiApplication::primaryScreen()->grabWindow(0, point.x(), point.y(), 1, 1).toImage();
    add(shown.isNull() ? StepColour::Other : StepColourOf(shown.pixelColor(0, 0)));
}

// Each new sample ends the previous one at the current time, so a sample covers the time until the
// next; the newest has zero length until another arrives.
void StageColours::add(StepColour colour) {
    const double now = SteadyNowMs();
    if (!samples_.isEmpty())
        samples_.last().toMs = now;
    samples_ << Stretch<StepColour>{colour, now, now};
}

QList<Stretch<StepColour>> StageColours::stretches(double minimumMs) const {
    return Merged(samples_, minimumMs);
}

// Largest absolute heard-minus-seen start difference; an unheard step (-1) counts as NotHeard, and
// no steps give 0.
double MovieHeardAndSeen::worstOffsetMs() const {
    double worst = 0;
    for (qsizetype i = 0; i < seenMs.size(); ++i)
        worst = std::max(worst, heardMs[i] < 0 ? NotHeard : std::abs(heardMs[i] - seenMs[i]));
    return worst;
}

double MovieHeardAndSeen::heardMsTotal() const {
    double total = 0;
    for (const double length : heardLengthMs)
        total += length;
    return total;
}

// The heard end of the blue tone minus the blue step's expected end, its seen start plus stepMs:
// blue seen at 4000 with stepMs 2000 and heard until 6050 gives 50.
double MovieHeardAndSeen::endOffsetMs(double stepMs) const {
    if (!whole() || lastHeardUntilMs < 0)
        return NotHeard;
    return lastHeardUntilMs - (seenMs.last() + stepMs);
}

QString MovieHeardAndSeen::describe(double stepMs) const {
    QStringList steps;
    for (qsizetype i = 0; i < seenMs.size(); ++i) {
        steps << (heardMs[i] < 0 ? QStringLiteral("step %1 not heard").arg(i + 1)
                                 : QStringLiteral("step %1 heard %2 ms after seen, for %3 ms")
                                       .arg(i + 1)
                                       .arg(heardMs[i] - seenMs[i], 0, 'f', 0)
                                       .arg(heardLengthMs[i], 0, 'f', 0));
    }
    steps << QStringLiteral("sound ends %1 ms after the movie")
                 .arg(endOffsetMs(stepMs) >= NotHeard
                          ? QStringLiteral("-")
                          : QString::number(endOffsetMs(stepMs), 'f', 0));
    return steps.join(QStringLiteral("; "));
}

// Each seen step pairs with the heard stretch of its pitch whose start is nearest its own, within
// MatchWindowMs; on a tie the earlier heard stretch stays. For example, red seen at 1000 with 440
// Hz heard from 900 and 1120 picks 900.
QList<MovieHeardAndSeen> MatchHeardAndSeen(const QList<Stretch<StepColour>>& seen,
                                           const QList<Stretch<int>>& heard) {
    QList<MovieHeardAndSeen> movies;
    StepColour expected = StepColour::Red;
    for (const Stretch<StepColour>& s : seen) {
        if (s.what == StepColour::Red) {
            movies << MovieHeardAndSeen{};
            expected = StepColour::Red;
        }
        // Colours out of order, before the first red, or after a movie's third step are skipped; a
        // later red starts a new movie.
        if (movies.isEmpty() || s.what != expected || movies.last().seenMs.size() >= 3)
            continue;
        MovieHeardAndSeen& movie = movies.last();
        movie.seenMs << s.fromMs;
        const int pitch = PitchOf(s.what);
        const Stretch<int>* match = nullptr;
        for (const Stretch<int>& h : heard) {
            if (h.what == pitch && std::abs(h.fromMs - s.fromMs) <= MatchWindowMs &&
                (!match || std::abs(h.fromMs - s.fromMs) < std::abs(match->fromMs - s.fromMs)))
                match = &h;
        }
        movie.heardMs << (match ? match->fromMs : -1);
        movie.heardLengthMs << (match ? match->lengthMs() : 0);
        if (s.what == StepColour::Blue)
            movie.lastHeardUntilMs = match ? match->toMs : -1;
        // After blue the expected colour stays blue, but the three-step limit then skips
        // everything until the next red.
        expected = s.what == StepColour::Red ? StepColour::Green : StepColour::Blue;
    }
    return movies;
}
