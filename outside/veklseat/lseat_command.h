// The program veklseat: one parameter file, or --help.
#pragma once

int LSeat_Main(int argc, char** argv);
