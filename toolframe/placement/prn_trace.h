// The placement's debug trace. Lines go to one sink; with none installed
// nothing is formatted or written (the path taken when no monitor listens).
// The suite's debug-trace pipe is connected here by installing its writer as
// the sink.
#pragma once

// Receives one formatted line (CP932, with its line end as written).
using VekPrnTraceSink = void (*)(const char* line, void* context);

// Installs the sink (nullptr: no sink). Not meant to race with VekPrn_Trace.
void VekPrn_SetTraceSink(VekPrnTraceSink sink, void* context);

// printf-style line to the sink.
void VekPrn_Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
