/*
 * Program entry: passes argc and argv to VekPenWd_Main and exits with its result.
 */
#include "tools/penwd/penwd_dialog.h"

int main(int argc, char** argv) { return VekPenWd_Main(argc, argv); }
