#pragma once

#include "base/Language.h"

class Dialog;
struct AppSettingsBlock;

// Name of the settings file kept beside the executable. It is code page 932, as earlier versions
// wrote it; a text that code page cannot hold is also kept in UTF-8 under "<key>Utf8".
constexpr const char kSettingsFileName[] = "Pindarel.ini";

// Reads "Pindarel.ini" from `folder` (no trailing separator), or from the executable's folder
// when it is null, into the main dialog's position and controls and into `settings`. A missing
// file or key gives the defaults.
void LoadSettings(Dialog& mainDialog, AppSettingsBlock& settings, const char* folder = nullptr);
// Rewrites the file from the main dialog and `settings`; silently does nothing when the file
// cannot be created or the executable's folder is unknown.
void SaveSettings(Dialog& mainDialog, AppSettingsBlock& settings, const char* folder = nullptr);

// The language the settings file asks for (its "Language" key), read before any window is made.
LanguageChoice LoadLanguageChoice(const char* folder = nullptr);
