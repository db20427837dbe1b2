#include "app/AppSettings.h"

#include <cstdlib>

namespace {

void ReleaseExtensionList() {
  AppSettings.Dir_ExtName.Release();
}

}  // namespace

// Numbers start at 0 and the extension list empty; the settings file fills them at start-up.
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
      PrevWndH(0) {
  // The list's storage goes with the process's exit handlers; Release may run again later.
  std::atexit(ReleaseExtensionList);
}

AppSettingsBlock AppSettings;
