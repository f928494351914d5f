#pragma once

#include <QObject>
#include <QString>

class LoudnessMeasurer;

// Brings each movie to the loudness the options ask for: for as long as it lives it is the output
// stage's levelling rule, which gives every movie's sound, as its pipeline is made (a play, a row
// opened ahead), the gain of its measured loudness; unity with the option off. A movie not
// measured yet plays at unity and is measured meanwhile, for its next play; with the option off
// every movie opened is measured too, for Info and the list.
class MovieLevelling : public QObject {
    Q_OBJECT
public:
    explicit MovieLevelling(LoudnessMeasurer& measurer, QObject* parent = nullptr);
    ~MovieLevelling() override;

    // The gain for the movie's sound, as a linear factor.
    double factorFor(const QString& path);

private:
    LoudnessMeasurer& measurer_;
};
