#include "sheet/ReadPlan.h"

#include <algorithm>

namespace {

// Slots are never fewer than this, whatever the budget.
constexpr int kFewestSlots = 2;

// The most cells that `decoders` runs in a row hold: the slots that let that many decoders read
// at once without waiting for the sheet to take a picture. Never fewer than the longest run's:
// a run longer than its slots would make the decoders take turns, slower than one decoder with
// threads of its own, so a plan whose slots do not fit the budget is no plan.
int CellsOfRunsInARow(const std::vector<int>& runEnds, int decoders) {
  int most = 0;
  for (size_t first = 0; first < runEnds.size(); ++first) {
    const size_t last = std::min(runEnds.size(), first + static_cast<size_t>(decoders)) - 1;
    const int begin = first == 0 ? 0 : runEnds[first - 1];
    most = std::max(most, runEnds[last] - begin);
  }
  return most;
}

}  // namespace

ReadPlan ReadPlan::Make(const std::vector<bool>& keyFrameBefore,
                        int cores,
                        int64_t pictureBytes,
                        int decoderPictures) {
  ReadPlan plan;
  const int cells = static_cast<int>(keyFrameBefore.size());
  decoderPictures = std::max(1, decoderPictures);
  if (cells < 2 || pictureBytes <= 0)
    return plan;
  for (int cell = 1; cell < cells; ++cell) {
    if (keyFrameBefore[static_cast<size_t>(cell)])
      plan.runEnds_.push_back(cell);
  }
  plan.runEnds_.push_back(cells);
  const int runs = static_cast<int>(plan.runEnds_.size());
  if (runs < 2)
    return plan;
  const int64_t budgetPictures = kMemoryBudgetBytes / pictureBytes;
  cores = std::max(1, cores);
  // Two decoders even on one core: one reads while the other waits for the disk or its slot.
  const int wanted = std::max(2, std::min(runs, cores));
  for (int decoders = wanted; decoders >= 2; --decoders) {
    const int slots =
        std::max(kFewestSlots, std::min(cells, CellsOfRunsInARow(plan.runEnds_, decoders)));
    // Fewer threads before fewer decoders: each thread holds a picture more.
    for (int threads = std::max(1, cores / decoders); threads >= 1; --threads) {
      const int64_t pictures = static_cast<int64_t>(decoders) *
                                   (decoderPictures + kPicturesPerExtraThread * (threads - 1)) +
                               slots;
      if (pictures > budgetPictures)
        continue;
      plan.decoders_ = decoders;
      plan.threadsPerDecoder_ = threads;
      plan.slots_ = slots;
      return plan;
    }
  }
  plan.runEnds_.clear();
  return plan;
}

int ReadPlan::ThreadsAlone(int cores, int64_t pictureBytes, int decoderPictures) {
  cores = std::max(1, cores);
  if (pictureBytes <= 0)
    return cores;
  const int64_t budgetPictures = kMemoryBudgetBytes / pictureBytes;
  int threads = cores;
  while (threads > 1 &&
         std::max(1, decoderPictures) + kPicturesPerExtraThread * (threads - 1) > budgetPictures)
    --threads;
  return threads;
}

int64_t ReadPlan::MemoryBytes(int64_t pictureBytes, int decoderPictures) const {
  if (!Reads())
    return 0;
  return (static_cast<int64_t>(decoders_) *
              (decoderPictures + kPicturesPerExtraThread * (threadsPerDecoder_ - 1)) +
          slots_) *
         pictureBytes;
}
