#pragma once

// What the libraries made of a file when they opened it: the movie, a file that is no movie, one
// without video, a movie of a container they know by its bytes that is broken, or a failure
// (no demuxer for it, a missing file).
enum class LibraryOpen { kOpened, kNotAMovie, kNoVideo, kDamaged, kFailed };
