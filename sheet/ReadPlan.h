#pragma once
#include <cstdint>
#include <vector>

// How a sheet's moments are read ahead, made before any decoding from where the movie's key frames
// lie among the moments, the cores and what one picture takes. The moments split into runs: a new
// run wherever a key frame lies between two moments, so each run decodes from its own key frame
// and no run needs another. The runs go to as many decoders as the cores and the memory allow,
// each taking the next run nobody has taken, and each decoder gets as many threads as leave the
// cores used once; the decoded pictures wait in slots until the sheet takes them in its order.
class ReadPlan {
 public:
  // What the reads may take in memory: the decoders' own pictures and the slots'.
  static constexpr int64_t kMemoryBudgetBytes = 224LL * 1024 * 1024;
  // What each decoder thread after the first adds (its own picture in flight and the copy of the
  // decoder's state it works on): measured, a 4K sheet with three threads a decoder peaked
  // higher than one picture a thread accounts for.
  static constexpr int kPicturesPerExtraThread = 2;

  // `keyFrameBefore[cell]`: whether a key frame lies between the moment of cell - 1 and that of
  // `cell` (cell 0's is not read). `decoderPictures`: the pictures a decoder of the movie holds
  // for itself with one thread (its references, those held back for reordering, the one it
  // decodes). No plan (Reads() false) when the moments make fewer than two
  // runs, or when a run would not fit the slots: the movie's own decoder then reads them alone.
  static ReadPlan Make(const std::vector<bool>& keyFrameBefore,
                       int cores,
                       int64_t pictureBytes,
                       int decoderPictures);

  // Without a plan, the threads one decoder reading every moment may run within the budget: the
  // cores, or fewer for large pictures.
  static int ThreadsAlone(int cores, int64_t pictureBytes, int decoderPictures);

  bool Reads() const { return decoders_ > 0; }
  int Decoders() const { return decoders_; }
  int ThreadsPerDecoder() const { return threadsPerDecoder_; }
  int Slots() const { return slots_; }
  // Where each run ends: run i covers the cells from RunEnds()[i - 1] (0 for the first) on.
  const std::vector<int>& RunEnds() const { return runEnds_; }
  // What the plan's decoders and slots take at most, as the budget counts it.
  int64_t MemoryBytes(int64_t pictureBytes, int decoderPictures) const;

 private:
  std::vector<int> runEnds_;
  int decoders_ = 0;
  int threadsPerDecoder_ = 0;
  int slots_ = 0;
};
