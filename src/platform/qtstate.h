#pragma once

// Qt keeps state of its own (the file dialog's last folder, history and sidebar) in a settings
// file of its own, by default in the folder of the program's settings. That folder holds only
// Kestrune's settings file: Qt's state goes under $XDG_STATE_HOME/Quillmoor/qt instead. Call once
// the application object exists.
void KeepQtStateOutOfTheSettingsFolder();
