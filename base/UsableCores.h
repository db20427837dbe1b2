#pragma once

// The processors this process may run on: its affinity, which taskset and job objects narrow,
// where the system's count would not.
int UsableCores();
