#pragma once
#include <windows.h>

#include <atomic>

struct AVFormatContext;

// The bound on one call into the libraries: the demuxer's reads give up through its interrupt
// callback once the time has run out or the reads were aborted, and the loops that read and
// decode ask the same.
class LibavCallClock {
 public:
  // What one call may take at most before it gives up.
  static constexpr DWORD kCallTimeoutMs = 15000;

  // Makes `format`'s reads ask this clock.
  void Attach(AVFormatContext* format);
  // A new call: its time runs from now.
  void Start() { deadline_ = GetTickCount64() + kCallTimeoutMs; }
  // While on, every read gives up at once, from any thread.
  void Abort(bool on) { aborted_.store(on); }
  bool Expired() const {
    return aborted_.load(std::memory_order_relaxed) || GetTickCount64() > deadline_;
  }

 private:
  // The libraries' interrupt callback, whose type wants an int: nonzero to give up.
  static int Interrupted(void* clock);

  ULONGLONG deadline_ = 0;
  std::atomic<bool> aborted_{false};
};
