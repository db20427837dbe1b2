#pragma once

class TextBuffer;

// The executable's folder, without a trailing separator. 0 with the buffer unchanged when the
// executable's path cannot be obtained.
bool GetModuleFolder(TextBuffer& folder);
