#pragma once

struct MovieJob;

// What run control needs of the window runs are started from (the main dialog).
class RunHost {
 public:
  // True when a run may start; otherwise a warning box has been shown.
  virtual bool ValidateInputs() = 0;
  // Whether a whole folder's movies are to be made into sheets.
  virtual bool FolderMode() const = 0;
  // The fields a movie's job takes from the window: input (the movie, or the folder of a folder
  // run, in moviePath), output folder, image name, image type, cell size, grid, aspect, time
  // window switch and effect.
  virtual void ReadJobFields(MovieJob& job) const = 0;
  // Hidden while a run goes on, shown again after it.
  virtual void ShowHost(bool shown) = 0;
  // Ends the program as the exit button does, once the current message is handled.
  virtual void EndProgram() = 0;

 protected:
  ~RunHost() = default;
};
