#pragma once

#include <QObject>
#include <QString>

class LoudnessMeasurer;

// Brings each movie that starts to the loudness the options ask for: as a play begins, the output
// stage is given the gain of its movie's measured loudness (unity with the option off). A movie not
// measured yet plays at unity and is measured meanwhile, for its next play.
class MovieLevelling : public QObject {
    Q_OBJECT
public:
    explicit MovieLevelling(LoudnessMeasurer& measurer, QObject* parent = nullptr);

public Q_SLOTS:
    // Before the movie's sound begins (the sequencer's movieChanged).
    void movieStarting(const QString& path);

private:
    LoudnessMeasurer& measurer_;
};
