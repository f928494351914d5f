/*
 * Sets the shared player settings to the small top-left stage that tests watch.
 */
#include "support/playerstage.h"

#include "core/settingsstore.h"

void UseSmallStage() {
    PlayerSettings.DirectDrawUse = false;
    PlayerSettings.WinShowX = 0;
    PlayerSettings.WinShowY = 0;
    PlayerSettings.WinSizeX = 320;
    PlayerSettings.WinSizeY = 240;
    PlayerSettings.MovieAuto = true;
}
