#pragma once
#include <windows.h>

#include "capture/FrameSource.h"

// A movie that is never read: a fixed frame size and length, every frame a flat grey that
// follows the moment. With it the capture worker, the sheet and the saver run without an engine.
class SyntheticSource : public FrameSource {
 public:
  SyntheticSource() = default;

  bool Open(const char* path, TextBuffer& failure) override;
  SIZE FrameSize() const override;
  void SeekableRange(LONGLONG& earliest, LONGLONG& latest) override;
  bool FrameAt(LONGLONG moment, DibImage& frame) override;
  void Close() override { open_ = false; }

 private:
  bool open_ = false;
};
