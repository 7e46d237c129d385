// The page capabilities of a printer's paper, in device pixels: what the
// page geometry computes and the page-caps query answers.
#pragma once

struct PrnPageCaps {
  int physical_width = 0;     // whole sheet, pixels
  int physical_height = 0;
  int physical_offset_x = 0;  // unprintable strip at the left, pixels
  int physical_offset_y = 0;  // unprintable strip at the top, pixels
  int printable_width = 0;
  int printable_height = 0;
  int dpi_x = 0;              // pixels per inch
  int dpi_y = 0;
};
