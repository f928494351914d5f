#pragma once

#include <cstdint>

// The playback and display settings, values 1 to 15 of the settings key. Filled once while the
// main window is constructed; read directly by every part of the program that needs a setting.
struct TPlayerSettings {
    int32_t WinShowX = 0;
    int32_t WinShowY = 0;
    int32_t WinSizeX = 640;
    int32_t WinSizeY = 480;
    int32_t MovieShowX = 0;
    int32_t MovieShowY = 0;
    int32_t MovieSizeX = 640;
    int32_t MovieSizeY = 480;
    bool MovieAuto = true;
    bool KeyWait = false;
    bool AfterKey = false;
    bool DirectDrawUse = true;
    uint32_t ErrorFlag = 0;
    bool Play32 = false;
    // A movie larger than the stage under MovieAuto is shrunk to fit it instead of overhanging.
    bool ShrinkLarge = false;
    // Every movie played with the gain that brings its integrated loudness to LoudnessTarget
    // (LUFS), its true peak kept at or below -1 dBTP.
    bool LoudnessNorm = false;
    int32_t LoudnessTarget = -23;
};

// The settings in memory. Process-wide on purpose, as the settings file is: every part reads the
// setting it needs afresh at each use, so a change in the options dialog holds at once everywhere.
extern TPlayerSettings PlayerSettings;

// Raise SettingsKeyError when a value is not a 32-bit integer or the file cannot be read; such a
// file is never written. A file that reads but cannot be written (a read-only folder, a full
// disk) stops nothing: the values are used as read, missing ones at their defaults, and the
// operator is told once that the settings cannot be saved.

// Loads values 1 to 17 into PlayerSettings, writing the default of every missing value first.
void LoadSettings();
// Stores values 1 to 12 and 14 to 17 from PlayerSettings.
void SaveOptionSettings();
// Stores ErrorFlag from PlayerSettings.
void SaveErrorFlag();

// The level meter's two values. The load opens the key only if it exists and then returns true;
// interval and volflag are left untouched otherwise.
bool LoadMeterSettings(int32_t& interval, bool& volflag);
// Stored as the program ends, so a file that cannot be written is not told of here.
void SaveMeterSettings(int32_t interval, bool volflag);
