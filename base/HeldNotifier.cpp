/*
 * Queues warnings and printed lines under a mutex and replays them to the target in order.
 */
#include "base/HeldNotifier.h"

#include <windows.h>

HeldNotifier::HeldNotifier(const Notifier& target) : target_(target) {
  MarkUnattended();
}

int HeldNotifier::Warn(const char* text, const char* subject) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // The last field keeps a null subject apart from an empty one for Release.
  held_.push_back({true, text ? text : "", subject ? subject : "", subject != nullptr});
  return IDOK;
}

void HeldNotifier::Print(const char* line) const {
  std::lock_guard<std::mutex> lock(mutex_);
  held_.push_back({false, line ? line : "", "", false});
}

void HeldNotifier::Release() {
  std::vector<Held> held;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Swapped out under the lock, so Warn and Print need not wait while the target writes.
    held.swap(held_);
  }
  for (const Held& message : held) {
    if (!message.warning)
      target_.Print(message.text.c_str());
    else
      target_.Warn(message.text.c_str(), message.hasSubject ? message.subject.c_str() : nullptr);
  }
}
