// The page information file a document converter leaves beside each page
// ("%03ld.INF"): the page's paper and the kind of its page images.
#pragma once

#include <cstdint>

// Paper series of SIZE_ID.
constexpr int32_t kQdmlSeriesFree = 1;
constexpr int32_t kQdmlSeriesA = 2;
constexpr int32_t kQdmlSeriesB = 3;

struct QdmlInfRecord {
  int32_t series;     // kQdmlSeries*, 0 for anything else
  int32_t size_no;    // size number within the series
  int32_t dir;        // 1 portrait, 2 landscape, else 0
  int32_t free_x;     // free-size width in mm
  int32_t free_y;     // free-size height in mm
  int32_t level;      // 99 when missing or 0
  int32_t file_type;  // 0 or 2: the page has page images
};

// Reads the file's "KEY value" lines (keys compared with case, others
// skipped); a free-size page's orientation follows its sides. Lines are read
// whole, so a long line never lends its tail to the next key. 1, or 0 when
// the file cannot be opened (the record is then zero with level 99).
int QdmlInf_Read(const char* path, QdmlInfRecord* out);
