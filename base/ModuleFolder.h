#pragma once

class TextBuffer;

// The executable's folder, without a trailing separator. False, with the buffer unchanged, when the
// executable's path cannot be obtained.
bool GetModuleFolder(TextBuffer& folder);
