#include "sheet/RunState.h"

namespace {
constexpr DWORD kBatchQueueStyle = WS_CHILD | LBS_SORT;
// x, y, width, height: the list box is never shown, so only its existence matters.
constexpr RECT kBatchQueueBounds = {0, 0, 100, 100};
}  // namespace

std::atomic<uint8_t> StopRequest(kRunGoesOn);
uint8_t FolderRun = 0;
int32_t QueueIndex = 0;
int32_t SerialNumber = 0;
DibImage SheetImage;
ListBoxCtl BatchQueue;

int CreateBatchQueue(HWND parent) {
  return BatchQueue.Create(0, kBatchQueueStyle, kBatchQueueBounds, parent, kBatchQueueId);
}
