// The demonstration machines of a new suite root, one row per machine with
// every fact the generator writes about it: the device definition
// (VEKMACHI.*), the DMY_PEN.BIN model and the DEVINFO.INI row.
#pragma once

#include <vector>

// A holder kind and the thickness and colour codes its sets allow (empty
// for a kind without that set).
struct DataGenHolder {
  int kind;
  std::vector<int> thick_codes;
  std::vector<int> colour_codes;
};

struct DataGenMachine {
  int mid;
  // Common record.
  int model;             // +0, also the DMY_PEN.BIN model and the DEVINFO.INI series
  const char* name;      // +8, at most 32 bytes in CP932
  const char* short_name;  // +41, at most 10 bytes
  int device_class;      // +52
  int connection_kind;   // +54
  std::vector<int> sheet_kinds;  // +80
  int printing_device_kind;      // +83
  int output_kind;               // +84
  const char* cut_frame;   // +124, frame drawing of cut sheets (sheet folder)
  const char* roll_frame;  // +137, frame drawing of rolls
  // Parameter record.
  double width_mm, height_mm, dot_pitch_mm;
  // Pen record.
  int pen_count;          // +0
  int numbered_stockers;  // +1
  int uses_pen_no;        // +34
  int dot_stocker;        // +35
  std::vector<DataGenHolder> holders;
  std::vector<int> feed_kinds;  // +112
  std::vector<int> materials;   // +113..119
  // DEVINFO.INI besides SERIES (0 / null: key left out).
  int printdriver, penrast, color, colormode;
  const char* ui;
  int flatbed, rescount;
  const char* printer;
};

const std::vector<DataGenMachine>& DataGen_MachineTable();
