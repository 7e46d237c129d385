/*
 * Program entry: hands the arguments to VekBatch_Main and returns its code.
 */
#include "tools/batch/batch_dialog.h"

int main(int argc, char** argv) { return VekBatch_Main(argc, argv); }
