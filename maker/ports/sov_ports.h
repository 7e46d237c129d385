// Stand-ins for the port calls of the maker's library Z2ADIVA: where a
// machine of this computer is attached, read from vek.conf [ports]:
//
//   [ports]
//   101 = LAN 1 127.0.0.1      <mid> = LPT <n> | COM <n> | LAN <n> <a.b.c.d>   (n >= 1)
//   102 = COM 1
//
// A line of another form is skipped with a line in the debug trace.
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

// The interface record of a port (kind 2 is the only kind asked). 0 when a
// machine of this computer sits on port |code|: record (size bytes, at
// least 26) zeroed with the i32 |code| at offset 22. Else 1, the record
// untouched.
constexpr int kSovIfRecordSize = 146;
constexpr int kSovIfValueOffset = 22;
int SovGetLocalIFDevice(int kind, int code, int size, void* record);
