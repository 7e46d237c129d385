// The DXF document model: header values, tables, blocks, entities and the
// objects the converter needs, as indexes into the tag table.
//
// Nothing is sized from a count in the file: entities keep the range of
// their tags, and kind-specific data is read from that range when an entity
// is converted.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "outside/xchgcad/dxf_tags.h"

struct DxfV3 {
  double x = 0, y = 0, z = 0;
};

struct DxfHeader {
  std::string acadver;         // "AC1009" ...
  std::string codepage;        // $DWGCODEPAGE as written
  int insunits = 0;
  double ltscale = 1;
  int pdmode = 0;
  double pdsize = 0;
  int lwdefault = 25;
  double textsize = 2.5;
  double dimasz = 2.5;
  double dimscale = 1;
};

struct DxfLayer {
  std::string name;            // file bytes
  std::string handle;          // 5: viewports name frozen layers by it
  std::string ltype;
  int color = 7;               // negative: off
  int flags = 0;               // 1 frozen
  bool plot = true;
  int weight = -3;             // 1/100 mm; -3 default
  int32_t true_color = -1;
};

struct DxfLtype {
  std::string name;
  std::vector<double> elements;  // 49 values in order
};

struct DxfStyle {
  std::string name, font, bigfont, face;
  double height = 0, width = 1, oblique = 0;
  int flags = 0, generation = 0;
};

struct DxfEntity {
  std::string type;            // "LINE", ...
  uint32_t first = 0;          // first tag after the type
  uint32_t count = 0;          // tags up to the next entity
  std::string layer = "0";
  std::string ltype;           // empty: BYLAYER
  double ltscale = 1;
  int color = 256;             // 256 BYLAYER, 0 BYBLOCK
  bool paper = false;          // 67 = 1
  int weight = -1;             // -1 BYLAYER, -2 BYBLOCK, -3 DEFAULT
  int32_t true_color = -1;
  DxfV3 extrusion{0, 0, 1};
  std::string handle, owner;
  bool invisible = false;      // 60 = 1
  std::vector<DxfEntity> children;  // the VERTEX / ATTRIB entities that follow it
};

struct DxfBlock {
  std::string name;
  int flags = 0;               // 4 xref
  DxfV3 base;
  std::string record_handle;   // 330 of BLOCK: its BLOCK_RECORD
  std::vector<DxfEntity> entities;
};

struct DxfLayout {
  std::string name;
  int tab_order = 0;
  std::string block_record;    // 330 owner / 340 paper-space block record
  double limits[4] = {0, 0, 0, 0};
  bool has_limits = false;
  double paper_w = 0, paper_h = 0;  // 44/45 in mm
  int plot_rotation = 0;       // 73
  int plot_units = 1;          // 72: 0 inch, 1 mm
};

struct DxfXrecord {
  int64_t byte_count = -1;     // 90
  std::string data;            // 310 chunks joined
};

struct DxfDocument {
  DxfTags tags;
  DxfHeader header;
  std::vector<DxfLayer> layers;
  std::vector<DxfLtype> ltypes;
  std::vector<DxfStyle> styles;
  std::map<std::string, std::string> block_record_layouts;  // record handle → layout handle
  std::map<std::string, std::string> block_record_names;    // record handle → name
  std::vector<DxfBlock> blocks;
  std::vector<DxfEntity> entities;
  bool has_objects = false;
  std::string root_dictionary;                              // handle of the first object
  std::map<std::string, std::map<std::string, std::string>> dictionaries;  // handle → name → handle
  std::map<std::string, DxfXrecord> xrecords;               // by handle
  std::vector<DxfLayout> layouts;
  bool eof_missing = false;
  std::vector<std::string> warnings;                        // UTF-8 texts

  std::string_view Text(const DxfTag& t) const { return tags.Text(t); }
  const DxfBlock* FindBlock(std::string_view name) const;
  const DxfLayer* FindLayer(std::string_view name) const;
  const DxfLtype* FindLtype(std::string_view name) const;
  const DxfStyle* FindStyle(std::string_view name) const;
  // Tags of an entity.
  const DxfTag* Begin(const DxfEntity& e) const { return tags.tags.data() + e.first; }
  const DxfTag* End(const DxfEntity& e) const { return tags.tags.data() + e.first + e.count; }

 private:
  mutable std::map<std::string, size_t> block_index_;
  mutable std::map<std::string, size_t> layer_index_;
  friend bool Dxf_BuildDocument(DxfDocument* doc, std::string* error);
};

// Builds the model from doc->tags. False with "line N: what" when the file
// ends inside a section or an entity.
bool Dxf_BuildDocument(DxfDocument* doc, std::string* error);

// Case-insensitive ASCII comparison of names (DXF names ignore case).
bool Dxf_SameName(std::string_view a, std::string_view b);
std::string Dxf_Upper(std::string_view s);

// First value of a code in an entity (fallback when absent).
double Dxf_Num(const DxfDocument& doc, const DxfEntity& e, int code, double fallback);
int64_t Dxf_Int(const DxfDocument& doc, const DxfEntity& e, int code, int64_t fallback);
std::string Dxf_Str(const DxfDocument& doc, const DxfEntity& e, int code, const std::string& fallback = "");
bool Dxf_Has(const DxfDocument& doc, const DxfEntity& e, int code);
DxfV3 Dxf_Point(const DxfDocument& doc, const DxfEntity& e, int code_x, DxfV3 fallback = {});
