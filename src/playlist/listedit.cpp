#include "playlist/listedit.h"

#include <utility>

ListEdit::ListEdit(const QString& text, PlaylistModel& model, State before, State after,
                   std::function<void(const State&)> setTotal)
    : QUndoCommand(text), model_(model), before_(std::move(before)), after_(std::move(after)),
      setTotal_(std::move(setTotal)) {}

void ListEdit::undo() {
    putBack(before_);
}

void ListEdit::redo() {
    // Pushed once the edit is made: the list already stands as after it.
    if (std::exchange(made_, false))
        return;
    putBack(after_);
}

void ListEdit::putBack(const State& state) {
    model_.restore(state.rows);
    setTotal_(state);
}
