#pragma once

#include "playback/sequencer.h"

#include <QObject>
#include <QRect>

// The placement a sequencer tells it found for a movie (placementFound) while the watch lives;
// empty until one is told.
class PlacementWatch {
public:
    explicit PlacementWatch(PlaybackSequencer& sequencer)
        : watch_(QObject::connect(&sequencer, &PlaybackSequencer::placementFound,
                                  [this](const MoviePlacement& placement) {
                                      found_ = QRect(placement.showX, placement.showY,
                                                     placement.sizeX, placement.sizeY);
                                  })) {}
    ~PlacementWatch() { QObject::disconnect(watch_); }
    PlacementWatch(const PlacementWatch&) = delete;
    PlacementWatch& operator=(const PlacementWatch&) = delete;

    QRect found() const { return found_; }

private:
    QRect found_;
    QMetaObject::Connection watch_;
};
