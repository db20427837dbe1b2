#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "base/Notifier.h"

// The messages of one movie among several made at once in an unattended run, held until the
// movies queued before it have told theirs, then handed to the run's notifier in the order they
// came: the lines of a run read in the queue's order, whichever movie ends first. Its worker
// writes, run control releases; both may do so from their own threads.
class HeldNotifier : public Notifier {
 public:
  explicit HeldNotifier(const Notifier& target);

  // Held; IDOK, as an unattended warning gives.
  int Warn(const char* text, const char* subject = nullptr) const override;
  void Print(const char* line) const override;
  // Hands every held message on to the target, in order, and forgets them.
  void Release();

 private:
  struct Held {
    bool warning;
    std::string text;
    std::string subject;
    bool hasSubject;
  };
  const Notifier& target_;
  mutable std::mutex mutex_;
  mutable std::vector<Held> held_;
};
