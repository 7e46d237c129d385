// The standard A and B paper sizes of the print-object dialog (whole mm,
// codes 256..262 A0..A6, 512..518 B0..B6 JIS) and the paper material names.
#pragma once

// Portrait: width = short side, height = long side; landscape exchanges
// them. 0, or -9599 for a code not in the table (outputs 0).
int VekPrn_StdPaperSizeMm(int code, int landscape, int* width, int* height);
// The smallest table paper that holds width x height (least (short - s) +
// (long - l), first of equals; landscape 1 when the width is the larger).
// 0 with it; -9598 with the largest (B0) when none does.
int VekPrn_StdPaperFit(int width, int height, int* code, int* landscape);

constexpr int kVekPrnMaterialNameSize = 25;
// The material's name padded with blanks to 24 bytes (24 blanks for an
// unknown code) into out (25 bytes).
void VekPrn_PaperMaterialName(int code, char* out);
