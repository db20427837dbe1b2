#include "base/ScopedCom.h"

#include <windows.h>

#include <objbase.h>

ScopedCom::ScopedCom() {
  const HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  // S_FALSE too: the thread had the same apartment already, and it counts the call.
  balance_ = SUCCEEDED(result);
  usable_ = balance_ || result == RPC_E_CHANGED_MODE;
}

ScopedCom::~ScopedCom() {
  if (balance_)
    CoUninitialize();
}
