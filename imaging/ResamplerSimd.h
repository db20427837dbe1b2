#pragma once

class DibImage;
class ResampleTable;

// Integer SSE2 versions of the passes, bit-exact with the plain ones. With useSse41 the
// horizontal pass splits 24-bit source rows with SSE4.1 byte shuffles. Both return false, having
// written nothing, when the table is not one they can take (weights beyond 16-bit lanes even
// when split) or scratch memory is short; the caller then runs the plain pass.
bool HorizontalPassSimd(const ResampleTable& table,
                        const DibImage& source,
                        DibImage& target,
                        bool useSse41);
bool VerticalPassSimd(const ResampleTable& table, const DibImage& source, DibImage& target);
