#include "app/AppSettings.h"

// Numbers start at 0, the switches off and the extension list empty; the settings file fills them
// at start-up.
AppSettingsBlock::AppSettingsBlock()
    : OptionFlags(0),
      JPEGQuality(0),
      Progress(0),
      TimeStart(0),
      TimeEnd(0),
      Dir_Flag(0),
      Dir_ExFlag(0),
      Dir_StartNo(0),
      Dir_Col(0),
      Dir_ExtName(kDirExtNameCapacity),
      PrevWndW(0),
      PrevWndH(0),
      Stamp(false),
      Header(false),
      SkipBlank(false) {}
