// Every element of the monitor drawing with its layer and pen, from the
// manager's request 407 on a held connection: one round trip per 99
// elements instead of three per element.
#pragma once

#include <array>
#include <cstdint>

#include "toolframe/dbcal.h"

// The page of 407's answer: the 400-byte packet of {i16 layer, i16 pen}
// per element, then the block with the count (i16 at 340, at most 99) and
// the element numbers (i32 from 342, -1 after the last).
constexpr int kVekPenPairPacket = 400;
constexpr int kVekPenPageMax = 99;

struct VekPenElementReader {
  DBCB* dbcb = nullptr;  // the monitor drawing's, inside DB_SESSION_BEGIN
  int32_t last = 0;      // the last element number handed out
  int count = 0;         // of the current page
  int index = 0;
  bool fetched = false;  // a page has come
  bool ended = false;
  std::array<uint8_t, kVekPenPairPacket> pairs{};
  DbcalRequest block{};
};

// Starts a walk on the open drawing's held connection.
void VekPen_StartElementWalk(VekPenElementReader* reader, DBCB* dbcb);
// 1 with the next element and its layer and pen; 0 at the end: element
// number -1, a failed transport, or a count outside 0..99 (a manager
// answering so is not trusted further, and a trace line says so).
int VekPen_NextElementLayerPen(VekPenElementReader* reader, int32_t* element, int16_t* layer, int16_t* pen);
