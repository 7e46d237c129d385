// The placement's debug trace. Lines go to the suite's debug monitor
// (DbgPrt_PrintfNmp); tests install a sink of their own to read them.
#pragma once

// Receives one formatted line (CP932, with its line end as written).
using VekPrnTraceSink = void (*)(const char* line, void* context);

// Installs the sink (nullptr: back to the debug monitor). Not meant to race
// with VekPrn_Trace.
void VekPrn_SetTraceSink(VekPrnTraceSink sink, void* context);

// printf-style line to the sink.
void VekPrn_Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
