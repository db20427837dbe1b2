#pragma once

class DibImage;
struct MovieJob;

// Names the sheet's file from the job, asks before overwriting when the job wants that (the
// question is owned by the preview window), and writes it as BMP or JPEG; a failed write is
// reported through WorkerWarning. 1 when the sheet was written, 0 when declined or failed.
int SaveSheet(const MovieJob& job, const DibImage& sheet);
