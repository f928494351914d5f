#pragma once

#include "playlist/playlistmodel.h"

#include <QUndoCommand>
#include <cstdint>
#include <functional>

// One edit of the playlist as the undo stack keeps it: the list before and after it, with the
// total playing time shown then. Undone or redone, the whole list is put back as it stood, each
// row with its id, so a run on air follows the list as it then stands.
class ListEdit : public QUndoCommand {
public:
    struct State {
        PlaylistModel::Snapshot rows;
        int32_t totalMs = 0;
        // The total as the window showed it.
        QString totalText;
    };

    // The edit has been made: the stack's first redo does nothing. setTotal shows a total again.
    ListEdit(const QString& text, PlaylistModel& model, State before, State after,
             std::function<void(const State&)> setTotal);

    void undo() override;
    void redo() override;

private:
    void putBack(const State& state);

    PlaylistModel& model_;
    State before_;
    State after_;
    std::function<void(const State&)> setTotal_;
    bool made_ = true;
};
