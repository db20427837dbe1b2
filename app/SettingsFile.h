#pragma once

class Dialog;

// Name of the settings file kept beside the executable.
constexpr const char kSettingsFileName[] = "Pindarel.ini";

// Reads "Pindarel.ini" from the executable's folder into the main dialog's position and
// controls and into AppSettings. A missing file or key gives the defaults.
void LoadSettings(Dialog& mainDialog);
// Rewrites "Pindarel.ini" in the executable's folder from the main dialog and AppSettings;
// silently does nothing when the file cannot be created.
void SaveSettings(Dialog& mainDialog);

// The same with the file in `folder` (no trailing separator).
void LoadSettings(Dialog& mainDialog, const char* folder);
void SaveSettings(Dialog& mainDialog, const char* folder);
