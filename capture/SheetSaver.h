#pragma once

class DibImage;
struct MovieJob;

// Names the sheet's file from the job, asks the job's observer before overwriting when the job
// wants that, and writes it as BMP or JPEG; a failed write is reported through WorkerWarning.
// 1 when the sheet was written, 0 when declined or failed.
int SaveSheet(const MovieJob& job, const DibImage& sheet);
