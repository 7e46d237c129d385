#include "exprn/app/exprn_run.h"

int main(int argc, char** argv) { return VekExPrn_Main(argc, argv); }
