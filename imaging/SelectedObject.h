#pragma once
#include <windows.h>

// Selects an object into a device context and puts the previous one back when the holder goes,
// so that both are free to be deleted afterwards. A selection that fails puts nothing back.
class SelectedObject {
 public:
  SelectedObject(HDC dc, HGDIOBJ object);
  ~SelectedObject();
  SelectedObject(const SelectedObject&) = delete;
  SelectedObject& operator=(const SelectedObject&) = delete;

 private:
  HDC dc_;
  HGDIOBJ previous_;
};
