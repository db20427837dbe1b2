/*
 * Creates the context on construction and deletes it, unless null, on destruction.
 */
#include "imaging/MemoryDc.h"

MemoryDc::MemoryDc() : dc_(CreateCompatibleDC(nullptr)) {}

MemoryDc::~MemoryDc() {
  if (dc_)
    DeleteDC(dc_);
}
