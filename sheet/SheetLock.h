#pragma once

// Keeps the re-creation and the freeing of SheetImage apart from a paint of it. The worker holds
// the lock around SheetImage.Create (and the clearing that follows); the preview window holds it
// while it paints, while it reads the sheet's size and while it frees the sheet. Pixel writes
// during filling need no lock. Never hold it across a call that sends a window message: the
// user-interface thread may be waiting for it in a paint.
void LockSheetImage();
void UnlockSheetImage();

// Holds the sheet lock for its own lifetime.
class SheetImageLock {
 public:
  SheetImageLock();
  ~SheetImageLock();
  SheetImageLock(const SheetImageLock&) = delete;
  SheetImageLock& operator=(const SheetImageLock&) = delete;
};
