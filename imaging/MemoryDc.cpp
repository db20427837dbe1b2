#include "imaging/MemoryDc.h"

MemoryDc::MemoryDc() : dc(CreateCompatibleDC(nullptr)) {}

MemoryDc::~MemoryDc() {
  if (dc)
    DeleteDC(dc);
}
