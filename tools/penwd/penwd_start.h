// The start of vekpenwd: as vekpen's, but the sheet must take its colours
// and widths from the drawing, and application pens end the tool at once.
#pragma once

// 0 go on; 1 no file or record; 2 no drawing sheet; 3 application pens;
// 4 colours and widths not from the drawing.
int VekPenWd_Init(int argc, char** argv);
void VekPenWd_InitMessage(int code);
