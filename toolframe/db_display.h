// The monitor display list as the drawing-database client sees it. The
// renderer installs its operations; without them the effects are dropped.
#pragma once

#include <cstdint>

struct DbDisplayOps {
  // Parameter block of an element (gathered parameter packets).
  void (*set_prm)(int32_t element, const uint8_t* data, int length);
  // Attribute values staged under the number the manager gave them; kind
  // 1 point, 2 line, 3 face, 4 text, 5 mark, 6 arrow.
  void (*set_atr)(int16_t number, int kind, const uint8_t* values, int length);
  // The element's display parameters are dropped.
  void (*del_prm)(int32_t element);
  // Colour override of an element (-1 highlighted, 0 none).
  void (*set_prm_clr)(int32_t element, int32_t colour);
};

// Installs the operations (null: none). Process-wide.
void DbDisplay_SetOps(const DbDisplayOps* ops);
const DbDisplayOps* DbDisplay_Ops();

// Waiting for a started manager: tries of Nmp_WaitPipe and the pause after
// each failed one (30 and 1000 normally; tests shorten them;
// tries below 0: never start one).
void DbServe_SetStartWait(int tries, unsigned pause_ms);
// The manager's program name (null: "DBSERVE.EXE"), for tests of a manager
// that cannot be found.
void DbServe_SetProgram(const char* program);
