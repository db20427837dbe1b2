/*
 * Passes a warning on to ShowWarning unless a folder run is set to stay quiet.
 */
#include "sheet/WorkerWarning.h"

#include "app/AppSettings.h"
#include "sheet/RunState.h"
#include "ui/window/ShowWarning.h"

int WorkerWarning(const char* text) {
  if (FolderRun && (AppSettings.OptionFlags & QuietFolderErrors))
    return 0;
  return ShowWarning(text);
}
