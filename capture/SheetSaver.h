#pragma once

class DibImage;
struct MovieJob;

// Names the sheet's file from the job, asks the job's observer before overwriting when the job
// wants that, and writes it as JPEG, BMP or PNG; a failed write is reported through
// WorkerWarning. True when the sheet was written; false when declined or failed.
bool SaveSheet(const MovieJob& job, const DibImage& sheet);
