/*
 * Entry point: passes argc and argv to VekADiv_Main and exits with its result.
 */
#include "tools/aseat/aseat_dialog.h"

int main(int argc, char** argv) { return VekADiv_Main(argc, argv); }
