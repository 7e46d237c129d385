// The record interpreter: one primitive line of a PAINT or DRAFT run read,
// its attributes kept from record to record and page to page, its figure
// drawn on the open output device in device pixels (nothing while no
// device is open).
#pragma once

void DrvRec_Interpret(const char* line);
// Back to the initial attributes (a new run of the stage).
void DrvRec_Reset();
