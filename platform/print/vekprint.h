// The reports of `vekprint` (UTF-8 on the streams), here so tests call them.
#pragma once

#include <cstdio>

// Every printer, one a line; without a CUPS scheduler a line on `err`
// says so. 0.
int VekPrint_List(FILE* out, FILE* err);
// 1 for an unknown printer, else 0.
int VekPrint_Caps(const char* printer, FILE* out);
int VekPrint_DevMode(const char* printer, FILE* out);
int VekPrint_Jobs(const char* printer, FILE* out);
