#pragma once

// Joins the thread's COM for as long as it lives and then leaves it as it was: a thread without
// COM gets a single-threaded apartment and loses it again; a thread that has one keeps it,
// whichever kind (the other kind is refused with RPC_E_CHANGED_MODE, and COM is usable as it
// is). For in-process objects that live in either kind of apartment.
class ScopedCom {
 public:
  ScopedCom();
  ~ScopedCom();
  ScopedCom(const ScopedCom&) = delete;
  ScopedCom& operator=(const ScopedCom&) = delete;

  // Whether COM can be used on this thread now.
  bool Usable() const { return usable_; }

 private:
  bool balance_ = false;  // this holder's initialisation needs its CoUninitialize
  bool usable_ = false;
};
