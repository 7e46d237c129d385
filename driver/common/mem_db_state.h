// The state of the memory drawing database, shared by its life cycle
// (mem_db.cpp), its load (mem_db_load.cpp) and its views (mem_db_view.cpp);
// kept by mem_db_state.cpp, below all three.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "drawlib/render/element_load.h"
#include "driver/common/mem_db.h"
#include "drawlib/symbols.h"

struct MemDb {
  std::unique_ptr<DisplayList> list;
  RenderLoadLists lists;
  SymbTable symbols{}, line_symbols{};
  bool tables_open = false;
  bool loaded = false;
  int head_info = 0;
  int step = 0;
  bool has_fills = false;  // a fill was appended to the list
  double frame[4] = {0, 0, 0, 0};
  std::string idl_path;
  std::vector<uint8_t> overrides;
};

MemDb& MemDb_State();
// A new list whose attribute pool holds every attribute of the drawing.
void DraftRast_MemDBAlloc(const char* drawing);
// Where fills find their groups' members and hole segments.
const ElementSource& MemDb_Source();
