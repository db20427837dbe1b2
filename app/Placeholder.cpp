#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  MessageBoxA(nullptr, "Pindarel: the main window is not there yet.", "Pindarel", MB_OK);
  return 0;
}
