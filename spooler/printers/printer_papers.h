// A printer's papers: by place in its list, and the paper that holds a
// size. Sizes in 0.1 mm.
#pragma once

#include "platform/print/devmode.h"

// Paper n (from 1) of the printer's list: 1 when n is within the list, else
// 0. name: 64 bytes. Outputs may be null; count is set either way.
int VekSpool_PaperByIndex(const char* printer, int n, int* width, int* height, int* code, char* name, int* count);

// The paper that holds width x height with the least waste, portrait first,
// then turned (orientation 2 only when the turned fit is strictly better).
// 0 with it; -9594 with the largest paper when none holds the size; -9417
// the printer has no papers; -9418 the chosen paper's code cannot be read.
int VekSpool_SelectPaperEx(const char* printer, int width, int height, int* code, int* orientation);
// The same with -9594 given as 0 (the largest paper is then the answer).
int VekSpool_SelectPaper(const char* printer, int width, int height, int* code, int* orientation);

// The printer paper that holds the size less 1 mm on each side:
// VekSpool_SelectPaper with width - 10 and height - 10.
int VekPrn_SelectPrinterPaper(const char* printer, int width, int height, int* code, int* orientation);

// Sets the DEVMODE's paper to the printer's paper `code` (with its medium
// name, which the print layer goes by) and the orientation, both field
// bits set. False when the printer has no such paper (nothing changed).
bool VekPrn_SetDevModePaper(DEVMODEA* devmode, const char* printer, int code, int orientation);
