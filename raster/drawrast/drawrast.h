// DRAWRAST: a sheet's drawing as the primitive text file that the outside
// rasteriser DRW2DIB draws into the raster controller's target bitmap. The
// controller writes the parameter file and reads the exit code; diagnostics
// are lines on standard output naming the failed step.
#pragma once

#include <cstdint>

// Exit codes the raster controller reads.
constexpr int kDrawRastDone = 0;
constexpr int kDrawRastNoDatabase = 1;   // fonts, drawing or pen property file
constexpr int kDrawRastNoSheet = 4;
constexpr int kDrawRastNoTarget = 6;
constexpr int kDrawRastNoPallet = 7;
constexpr int kDrawRastBadParam = 11;    // no argument, short file, a line too long
constexpr int kDrawRastNoParam = 21;
constexpr int kDrawRastNoOutput = 22;    // the primitive file cannot be created or written

// The parameter block: path fields hold 259 bytes, text fields 99, each
// with its terminator.
constexpr int kDrawRastPathField = 260;
constexpr int kDrawRastTextField = 100;
struct DrawRastParam {
  char drawing[kDrawRastPathField];
  char sheet[kDrawRastPathField];
  char pen_file[kDrawRastPathField];  // empty: none
  char target[kDrawRastPathField];
  char number[kDrawRastTextField];    // line 5, handed on as it is
  char offset[kDrawRastTextField];    // " %lf %lf", millimetres
  char image_rect[kDrawRastTextField];
  char machine[kDrawRastTextField];
  char primitive[kDrawRastPathField];
  int32_t plain;                      // line 10; 0 without it
};

// Reads the parameter file into the zeroed block: 0, 21 when it cannot be
// opened, 11 for fewer than 8 lines, a line longer than its field, or an
// offset line without two numbers (each with its diagnostic).
int DraftRast_ReadParam(const char* path, DrawRastParam* block);
// The run after the parameters: the exit code.
int DraftRast_Txt2Bmp(const DrawRastParam& block);
// The program; DrawRast_Run is it after the process's set-up.
int DrawRast_Main(int argc, char** argv);
int DrawRast_Run(int argc, char** argv);

// "<sheet folder>\<mid>.RGB"; 0 when the file does not exist.
int VekDev_GetColorPattern_QuzFile(int32_t machine_id, char path[kDrawRastPathField]);
