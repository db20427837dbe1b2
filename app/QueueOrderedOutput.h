#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>

#include "base/HeldNotifier.h"

// The messages of a folder run whose movies are made several at once, each movie's held until
// every movie queued before it is done (made, failed or skipped), so that they reach the run's
// notifier in the queue's order. Lives with run control, on the user-interface thread; only the
// held notifiers it hands out are written from the workers' threads.
class QueueOrderedOutput {
 public:
  explicit QueueOrderedOutput(const Notifier& target) : target_(target) {}
  QueueOrderedOutput(const QueueOrderedOutput&) = delete;
  QueueOrderedOutput& operator=(const QueueOrderedOutput&) = delete;

  // A new run, whose first queue entry is 0; whatever is still held is forgotten.
  void Reset();
  // Where the messages of the queue entry `entry` go; it lasts until the entry is released.
  const Notifier& Hold(int32_t entry);
  // Nothing more comes from `entry`: its messages, and those of the done entries after it, go
  // on as soon as every entry before it is done.
  void Done(int32_t entry);
  // The run is over or stopped: every message still held goes on, in the queue's order.
  void ReleaseAll();

 private:
  const Notifier& target_;
  std::map<int32_t, std::unique_ptr<HeldNotifier>> held_;
  std::set<int32_t> done_;
  // The first entry not yet released.
  int32_t next_ = 0;
};
