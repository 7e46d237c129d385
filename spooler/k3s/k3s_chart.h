// The chart-data reader of calculation sheets (the table file). The spooler
// reads a chart through to take its table kind; everything the reader keeps
// lives in the call, bounded by the grid and the record lengths.
#pragma once

#include <cstdint>

constexpr int kK3sChartHeaderSize = 92;
constexpr int kK3sChartPageSize = 14;
constexpr int kK3sChartGeometrySize = 22;
constexpr int kK3sChartRows = 65;
constexpr int kK3sChartColumns = 77;

// 1 when the file was read to its end, else 0. Any out buffer may be null.
int K3s_ReadChart(const char* path, uint8_t* header, uint8_t* page, uint8_t* geometry, uint8_t* record8);

// Memory form for tests and fuzzing.
int K3s_ReadChartBytes(const uint8_t* bytes, int64_t size, uint8_t* header, uint8_t* page, uint8_t* geometry,
                       uint8_t* record8);
