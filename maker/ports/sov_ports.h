// Stand-ins for the port calls of the maker's library Z2ADIVA: where a
// machine of this computer is attached, read from vek.conf [ports]:
//
//   [ports]
//   101 = LAN 1 127.0.0.1      <mid> = LPT <n> | COM <n> | LAN <n> <a.b.c.d>   (n >= 1)
//   102 = COM 1
//
// A line of another form is skipped with a line in the debug trace, and so
// is a LAN line giving a LAN port that an earlier line gave another address
// (a port has one address; a second one would send a machine's jobs to a
// printer it does not know).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class SovPortKind { Lpt, Com, Lan };

struct SovPortLine {
  int mid = 0;
  SovPortKind kind = SovPortKind::Lpt;
  int number = 0;        // 1 and above
  std::string address;   // LAN only, dotted
};

// The well-formed lines of [ports] in file order.
std::vector<SovPortLine> SovPorts_Lines();

// The port code of a machine: -n for a machine listed in [ports] when netid
// is this computer's net id, else 0 (not attached here).
int16_t SovGetWhereVEKDevice(int mid, int netid);

// LAN port n of this computer: n when [ports] has a LAN line of that
// number, else 0. *address (may be null) gets the port's address packed
// as a << 24 | b << 16 | c << 8 | d, 0 when there is none.
int32_t SovPort_PortNo_LPT2LAN(int port, uint32_t* address);
// The packed address of a LAN port as SovPort_PortNo_LPT2LAN gives it; 0
// when the LAN port has none (also for LAN port 0, "no LAN port").
uint32_t SovPort_LanPorts_GetIPadrs(int32_t lan_port);
// Splits a packed address into its four parts: 0, or -1 when an output is
// missing (nothing written).
int SovPort_LanPorts_AnalyzeIPadrs(uint32_t address, int* a, int* b, int* c, int* d);

// The interface record of a port (kind 2 is the only kind asked). 0 when a
// machine of this computer sits on port |code|: record (size bytes, at
// least 26) zeroed with the i32 |code| at offset 22. Else 1, the record
// untouched.
constexpr int kSovIfRecordSize = 146;
constexpr int kSovIfValueOffset = 22;
int SovGetLocalIFDevice(int kind, int code, int size, void* record);
