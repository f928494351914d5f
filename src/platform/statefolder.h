#pragma once

#include <QString>

// Where Kestrune keeps platform state that is no setting: $XDG_STATE_HOME/Quillmoor (normally
// ~/.local/state/Quillmoor).
QString KestruneStateFolder();
