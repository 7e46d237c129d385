// Writer of the capability table DEVINFO.INI (see README.md), for the
// suite's data generator and test fixtures.
#pragma once

// One row. Zero (null) fields are left out of the section; they read as 0
// or an empty text anyway.
struct DevInfRow {
  int mid;
  int series;       // SERIES
  int printdriver;  // PRINTDRIVER
  int penrast;      // PENRAST: 1 pen, 2 raster
  int color;        // COLOR
  int colormode;    // COLORMODE
  const char* ui;   // UI: comma-separated choices, e.g. "2,3,4"
  int flatbed;      // FLATBED
  int rescount;     // RESCOUNT
  const char* printer;  // PRINTER (CP932)
};

// Writes the rows to path (CP932, CR LF), replacing the file. 1 on
// success, 0 when the file cannot be written.
int DevInf_WriteTable(const char* path, const DevInfRow* rows, int count);
