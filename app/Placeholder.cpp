#include <windows.h>

// Stands in for the start-up code until the main dialog exists.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // "Pindarel のメイン画面はまだできていません。"
  const char kNotYet[] =
      "Pindarel "
      "\x82\xCC\x83\x81\x83\x43\x83\x93\x89\xE6\x96\xCA\x82\xCD\x82\xDC\x82\xBE\x82\xC5\x82\xAB\x82"
      "\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1\x81\x42";
  MessageBoxA(nullptr, kNotYet, "Pindarel", MB_OK | MB_ICONINFORMATION);
  return 0;
}
