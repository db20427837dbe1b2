/*
 * Passes the messages of a run's movies to the target in queue order. Hold gives an entry its own
 * buffer, Done releases finished entries from next_ onwards, and ReleaseAll sends on the rest.
 */
#include "app/QueueOrderedOutput.h"

#include <new>
#include <utility>

void QueueOrderedOutput::Reset() {
  held_.clear();
  done_.clear();
  next_ = 0;
}

const Notifier& QueueOrderedOutput::Hold(int32_t entry) {
  const auto found = held_.find(entry);
  if (found != held_.end())
    return *found->second;
  std::unique_ptr<HeldNotifier> held(new (std::nothrow) HeldNotifier(target_));
  // Without memory for it, the messages go straight on rather than nowhere.
  if (!held)
    return target_;
  const Notifier& notifier = *held;
  held_[entry] = std::move(held);
  return notifier;
}

void QueueOrderedOutput::Done(int32_t entry) {
  done_.insert(entry);
  // Done(1) alone releases nothing; Done(0) then releases both and leaves next_ at 2.
  while (done_.erase(next_) > 0) {
    const auto held = held_.find(next_);
    if (held != held_.end()) {
      held->second->Release();
      held_.erase(held);
    }
    ++next_;
  }
}

void QueueOrderedOutput::ReleaseAll() {
  for (auto& held : held_)
    held.second->Release();
  held_.clear();
  done_.clear();
}
