// vekpen's program: usage, start, host and end; the exit code.
#pragma once

int VekPen_Main(int argc, char** argv);
