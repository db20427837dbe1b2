#pragma once

#include <cstdint>

// The turn of a numbered sheet to be saved, where several movies are made at once: a sheet's
// number counts the sheets saved before it in the queue, so it is known only once every movie
// queued before it is done. The saver waits for it; the decoding before it does not.
class SaveTurn {
 public:
  // Waits until every movie queued before `entry` is done and gives the number of its sheet.
  // False when the run is stopped meanwhile: nothing is to be saved.
  virtual bool AwaitTurn(int32_t entry, int32_t& serialNumber) = 0;

 protected:
  ~SaveTurn() = default;
};
