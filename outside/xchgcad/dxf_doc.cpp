/*
 * Builds a DxfDocument from its flat tag list. Builder::Run walks each SECTION…ENDSEC span and
 * splits it into items that begin at code-0 tags. It hands HEADER, TABLES, BLOCKS, ENTITIES and
 * OBJECTS to readers that fill the header, layers, linetypes, styles, block records, blocks,
 * entities, dictionaries, xrecords and layouts. An entity keeps its tag range (first, count)
 * beside a few common properties, so the Dxf_Num, Dxf_Int, Dxf_Str, Dxf_Has and Dxf_Point
 * accessors find other groups later in the shared tag vector. Once Run succeeds, Dxf_BuildDocument
 * indexes blocks and layers by uppercased name; linetypes and styles are searched in list order.
 */
#include "outside/xchgcad/dxf_doc.h"

#include <algorithm>

namespace {

// Only a–z change, so bytes of multibyte text pass through untouched.
char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// One item of a section: tags [begin, end) from a code-0 tag to the next.
struct Item {
  // Half-open range: begin is the code-0 tag, end the next code-0 tag or the section's end.
  size_t begin, end;
};

class Builder {
 public:
  // Holds references into doc and its tag vector; the tags must stay unchanged while the builder
  // runs.
  Builder(DxfDocument* doc) : doc_(*doc), t_(doc->tags.tags) {}

  bool Run(std::string* error) {
    size_t i = 0;
    bool saw_eof = false;
    while (i < t_.size()) {
      const DxfTag& tag = t_[i];
      // EOF ends the walk; groups after it are never read.
      if (tag.code == 0 && Is(tag, "EOF")) {
        saw_eof = true;
        break;
      }
      if (tag.code != 0 || !Is(tag, "SECTION")) {
        ++i;  // stray groups between sections are ignored
        continue;
      }
      std::string name;
      if (i + 1 < t_.size() && t_[i + 1].code == 2) name = Dxf_Upper(Text(t_[i + 1]));
      size_t end = i + 1;
      while (end < t_.size() && !(t_[end].code == 0 && (Is(t_[end], "ENDSEC") || Is(t_[end], "EOF")))) ++end;
      // Reaching EOF or the end of the tags before ENDSEC fails, and the message places the error
      // at the last tag.
      if (end >= t_.size() || !Is(t_[end], "ENDSEC")) {
        *error = doc_.tags.Where(t_.back()) + ": the file ends inside the " + (name.empty() ? "unnamed" : name) +
                 " section";
        return false;
      }
      // Items start after SECTION and its name tag; sections with other names are skipped whole.
      std::vector<Item> items = Items(i + 2, end);
      if (name == "HEADER") Header(i + 2, end);
      else if (name == "TABLES") Tables(items);
      else if (name == "BLOCKS") Blocks(items);
      else if (name == "ENTITIES") Entities(items, 0, items.size(), &doc_.entities);
      else if (name == "OBJECTS") Objects(items);
      i = end + 1;
    }
    if (!saw_eof) {
      doc_.eof_missing = true;
      doc_.warnings.push_back("the file has no EOF group; converted as it stands");
    }
    return true;
  }

 private:
  std::string_view Text(const DxfTag& t) const { return doc_.tags.Text(t); }
  bool Is(const DxfTag& t, std::string_view word) const { return Dxf_SameName(Text(t), word); }
  std::string Str(const DxfTag& t) const { return std::string(Text(t)); }

  // Tags before the first code-0 tag are skipped. Example: [0 LAYER, 2 A, 70 0, 0 LAYER, 2 B]
  // gives items [0,3) and [3,5).
  std::vector<Item> Items(size_t begin, size_t end) const {
    std::vector<Item> items;
    size_t i = begin;
    while (i < end && t_[i].code != 0) ++i;
    while (i < end) {
      size_t j = i + 1;
      while (j < end && t_[j].code != 0) ++j;
      items.push_back({i, j});
      i = j;
    }
    return items;
  }

  // A code-9 tag names the variable that the groups after it belong to; only the one listed code
  // per variable is taken.
  void Header(size_t begin, size_t end) {
    DxfHeader& h = doc_.header;
    std::string var;
    for (size_t i = begin; i < end; ++i) {
      const DxfTag& t = t_[i];
      if (t.code == 9) {
        var = Dxf_Upper(Text(t));
        continue;
      }
      if (var == "$ACADVER" && t.code == 1) h.acadver = Dxf_Upper(Text(t));
      else if (var == "$DWGCODEPAGE" && t.code == 3) h.codepage = Str(t);
      else if (var == "$INSUNITS" && t.code == 70) h.insunits = static_cast<int>(t.integer);
      else if (var == "$LTSCALE" && t.code == 40) h.ltscale = t.number;
      else if (var == "$PDMODE" && t.code == 70) h.pdmode = static_cast<int>(t.integer);
      else if (var == "$PDSIZE" && t.code == 40) h.pdsize = t.number;
      else if (var == "$LWDEFAULT" && t.code == 70) h.lwdefault = static_cast<int>(t.integer);
      else if (var == "$TEXTSIZE" && t.code == 40) h.textsize = t.number;
      else if (var == "$DIMASZ" && t.code == 40) h.dimasz = t.number;
      else if (var == "$DIMSCALE" && t.code == 40) h.dimscale = t.number;
    }
    // Missing, zero, negative or NaN scales become 1.
    if (!(h.ltscale > 0)) h.ltscale = 1;
    if (!(h.dimscale > 0)) h.dimscale = 1;
  }

  // TABLE and ENDTAB items match no kind here and are passed over.
  void Tables(const std::vector<Item>& items) {
    for (const Item& it : items) {
      const DxfTag& head = t_[it.begin];
      if (Is(head, "LAYER")) Layer(it);
      else if (Is(head, "LTYPE")) Ltype(it);
      else if (Is(head, "STYLE")) Style(it);
      else if (Is(head, "BLOCK_RECORD")) BlockRecord(it);
    }
  }

  void Layer(const Item& it) {
    DxfLayer l;
    for (size_t i = it.begin + 1; i < it.end; ++i) {
      const DxfTag& t = t_[i];
      if (t.code >= 1000) break;
      switch (t.code) {
        case 2: l.name = Str(t); break;
        case 5: l.handle = Str(t); break;
        case 6: l.ltype = Str(t); break;
        case 62: l.color = static_cast<int>(t.integer); break;
        case 70: l.flags = static_cast<int>(t.integer); break;
        case 290: l.plot = t.integer != 0; break;
        case 370: l.weight = static_cast<int>(t.integer); break;
        // Only the low 24 bits of group 420 are kept, as for entities.
        case 420: l.true_color = static_cast<int32_t>(t.integer & 0xFFFFFF); break;
      }
    }
    // Layers without a name are dropped.
    if (!l.name.empty()) doc_.layers.push_back(l);
  }

  void Ltype(const Item& it) {
    DxfLtype l;
    for (size_t i = it.begin + 1; i < it.end; ++i) {
      const DxfTag& t = t_[i];
      if (t.code >= 1000) break;
      if (t.code == 2) l.name = Str(t);
      else if (t.code == 49) l.elements.push_back(t.number);
    }
    if (!l.name.empty()) doc_.ltypes.push_back(l);
  }

  void Style(const Item& it) {
    DxfStyle s;
    bool acad = false;
    for (size_t i = it.begin + 1; i < it.end; ++i) {
      const DxfTag& t = t_[i];
      // In extended data, the first string (1000) of the ACAD application becomes the face name.
      if (t.code == 1001) {
        acad = Is(t, "ACAD");
        continue;
      }
      if (t.code >= 1000) {
        if (acad && t.code == 1000 && s.face.empty()) s.face = Str(t);
        continue;
      }
      switch (t.code) {
        case 2: s.name = Str(t); break;
        case 3: s.font = Str(t); break;
        case 4: s.bigfont = Str(t); break;
        case 40: s.height = t.number; break;
        case 41: s.width = t.number; break;
        case 50: s.oblique = t.number; break;
        case 70: s.flags = static_cast<int>(t.integer); break;
        case 71: s.generation = static_cast<int>(t.integer); break;
      }
    }
    // Styles are kept even without a name, unlike layers and linetypes.
    doc_.styles.push_back(s);
  }

  void BlockRecord(const Item& it) {
    std::string handle, name, layout;
    for (size_t i = it.begin + 1; i < it.end; ++i) {
      const DxfTag& t = t_[i];
      if (t.code >= 1000) break;
      if (t.code == 5) handle = Str(t);
      else if (t.code == 2) name = Str(t);
      else if (t.code == 340) layout = Str(t);
    }
    // A record needs a handle: block_record_names maps it to the block's name, and
    // block_record_layouts to its layout handle (340).
    if (handle.empty()) return;
    doc_.block_record_names[handle] = name;
    if (!layout.empty()) doc_.block_record_layouts[handle] = layout;
  }

  void Blocks(const std::vector<Item>& items) {
    size_t k = 0;
    while (k < items.size()) {
      const Item& it = items[k];
      if (!Is(t_[it.begin], "BLOCK")) {
        ++k;
        continue;
      }
      DxfBlock b;
      bool in_102 = false;
      for (size_t i = it.begin + 1; i < it.end; ++i) {
        const DxfTag& t = t_[i];
        if (t.code == 102) {
          // A 102 tag starting with '{' opens a group, and any other 102 tag closes it; groups
          // inside are skipped.
          in_102 = !Text(t).empty() && Text(t)[0] == '{';
          continue;
        }
        if (in_102 || t.code >= 1000) continue;
        switch (t.code) {
          case 2: b.name = Str(t); break;
          // Group 3 names the block only when group 2 is absent.
          case 3: if (b.name.empty()) b.name = Str(t); break;
          case 70: b.flags = static_cast<int>(t.integer); break;
          case 10: b.base.x = t.number; break;
          case 20: b.base.y = t.number; break;
          case 30: b.base.z = t.number; break;
          case 330: if (b.record_handle.empty()) b.record_handle = Str(t); break;
        }
      }
      // The block's entities run up to its ENDBLK item, or to the section's end if there is none;
      // k then skips ENDBLK.
      size_t end = k + 1;
      while (end < items.size() && !Is(t_[items[end].begin], "ENDBLK")) ++end;
      Entities(items, k + 1, end, &b.entities);
      doc_.blocks.push_back(std::move(b));
      k = end + 1;
    }
  }

  DxfEntity Entity(const Item& it) {
    DxfEntity e;
    e.type = Dxf_Upper(Text(t_[it.begin]));
    // The tag range excludes the code-0 head; accessors scan exactly first..first+count.
    e.first = static_cast<uint32_t>(it.begin + 1);
    e.count = static_cast<uint32_t>(it.end - it.begin - 1);
    bool in_102 = false;
    bool seen[8] = {};
    for (size_t i = it.begin + 1; i < it.end; ++i) {
      const DxfTag& t = t_[i];
      if (t.code == 102) {
        in_102 = !Text(t).empty() && Text(t)[0] == '{';
        continue;
      }
      if (in_102) continue;
      // Extended data ends the scan, but a 102 group is skipped first, even one containing codes
      // of 1000 or more.
      if (t.code >= 1000) break;
      // The first occurrence of each of these eight properties wins; handle and owner take their
      // first non-empty value, and extrusion takes the last value.
      auto once = [&](int k) {
        if (seen[k]) return false;
        seen[k] = true;
        return true;
      };
      switch (t.code) {
        case 5: if (e.handle.empty()) e.handle = Str(t); break;
        case 330: if (e.owner.empty()) e.owner = Str(t); break;
        case 8: if (once(0)) e.layer = Str(t); break;
        case 6: if (once(1)) e.ltype = Str(t); break;
        // A non-positive linetype scale is stored as 1.
        case 48: if (once(2)) e.ltscale = t.number > 0 ? t.number : 1; break;
        case 62: if (once(3)) e.color = static_cast<int>(t.integer); break;
        case 67: if (once(4)) e.paper = t.integer == 1; break;
        case 370: if (once(5)) e.weight = static_cast<int>(t.integer); break;
        case 420: if (once(6)) e.true_color = static_cast<int32_t>(t.integer & 0xFFFFFF); break;
        case 60: if (once(7)) e.invisible = t.integer == 1; break;
        case 210: e.extrusion.x = t.number; break;
        case 220: e.extrusion.y = t.number; break;
        case 230: e.extrusion.z = t.number; break;
      }
    }
    return e;
  }

  // Entities of items [from, to): VERTEX and ATTRIB runs up to SEQEND join
  // the POLYLINE or INSERT before them.
  void Entities(const std::vector<Item>& items, size_t from, size_t to, std::vector<DxfEntity>* out) {
    size_t k = from;
    while (k < to) {
      DxfEntity e = Entity(items[k]);
      ++k;
      // POLYLINE always owns a run; INSERT and MINSERT own one only with group 66 = 1.
      const bool owns = e.type == "POLYLINE" || ((e.type == "INSERT" || e.type == "MINSERT") && Dxf_Int(doc_, e, 66, 0) == 1);
      if (owns) {
        while (k < to) {
          std::string_view kind = Text(t_[items[k].begin]);
          // SEQEND is consumed; any kind other than VERTEX or ATTRIB ends the run without being
          // consumed.
          if (Dxf_SameName(kind, "SEQEND")) {
            ++k;
            break;
          }
          if (!Dxf_SameName(kind, "VERTEX") && !Dxf_SameName(kind, "ATTRIB")) break;
          e.children.push_back(Entity(items[k]));
          ++k;
        }
      } else if (e.type == "SEQEND" || e.type == "VERTEX" || e.type == "ATTRIB") {
        // VERTEX, ATTRIB and SEQEND outside an owner's run are dropped.
        continue;  // stray pieces without their owner
      }
      out->push_back(std::move(e));
    }
  }

  void Objects(const std::vector<Item>& items) {
    doc_.has_objects = true;
    bool first = true;
    for (const Item& it : items) {
      const DxfTag& head = t_[it.begin];
      std::string handle;
      for (size_t i = it.begin + 1; i < it.end; ++i)
        if (t_[i].code == 5 || t_[i].code == 105) {
          handle = Str(t_[i]);
          break;
        }
      if (first) {
        // The first object's handle is taken as the root dictionary.
        doc_.root_dictionary = handle;
        first = false;
      }
      if (Is(head, "DICTIONARY")) {
        auto& d = doc_.dictionaries[handle];
        std::string key;
        bool have_key = false;
        for (size_t i = it.begin + 1; i < it.end; ++i) {
          const DxfTag& t = t_[i];
          // A code-3 key pairs with the next 350 or 360 handle; emplace keeps the first entry for
          // a repeated key.
          if (t.code == 3) {
            key = Str(t);
            have_key = true;
          } else if ((t.code == 350 || t.code == 360) && have_key) {
            d.emplace(key, Str(t));
            have_key = false;
          }
        }
      } else if (Is(head, "XRECORD")) {
        DxfXrecord x;
        for (size_t i = it.begin + 1; i < it.end; ++i) {
          const DxfTag& t = t_[i];
          // Only the first 90 group is taken, while byte_count is still negative; binary chunks
          // (310) are appended in order.
          if (t.code == 90 && x.byte_count < 0) x.byte_count = t.integer;
          else if (t.code == 310) x.data.append(Text(t));
        }
        doc_.xrecords[handle] = std::move(x);
      } else if (Is(head, "LAYOUT")) {
        DxfLayout l;
        bool layout_part = false;
        for (size_t i = it.begin + 1; i < it.end; ++i) {
          const DxfTag& t = t_[i];
          // Groups before the AcDbLayout subclass marker are plot settings: paper size 44/45, plot
          // units 72 and rotation 73.
          if (t.code == 100) {
            layout_part = Dxf_SameName(Text(t), "AcDbLayout");
            continue;
          }
          if (t.code >= 1000) break;
          if (!layout_part) {
            if (t.code == 44) l.paper_w = t.number;
            else if (t.code == 45) l.paper_h = t.number;
            else if (t.code == 72) l.plot_units = static_cast<int>(t.integer);
            else if (t.code == 73) l.plot_rotation = static_cast<int>(t.integer);
            continue;
          }
          switch (t.code) {
            case 1: l.name = Str(t); break;
            case 71: l.tab_order = static_cast<int>(t.integer); break;
            case 330: l.block_record = Str(t); break;
            // has_limits is set by group 10 alone; 10/20 are the minimum and 11/21 the maximum
            // corner.
            case 10: l.limits[0] = t.number; l.has_limits = true; break;
            case 20: l.limits[1] = t.number; break;
            case 11: l.limits[2] = t.number; break;
            case 21: l.limits[3] = t.number; break;
          }
        }
        if (!l.name.empty()) doc_.layouts.push_back(l);
      }
    }
  }

  DxfDocument& doc_;
  const std::vector<DxfTag>& t_;
};

// Linear search returning the first case-insensitive match, or nullptr.
template <class T>
const T* FindByName(const std::vector<T>& list, std::string_view name) {
  for (const T& x : list)
    if (Dxf_SameName(x.name, name)) return &x;
  return nullptr;
}

}  // namespace

bool Dxf_SameName(std::string_view a, std::string_view b) {
  // Equal length and equal after ASCII upper-casing each byte.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  return true;
}

std::string Dxf_Upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = UpperAscii(c);
  return u;
}

bool Dxf_BuildDocument(DxfDocument* doc, std::string* error) {
  Builder b(doc);
  if (!b.Run(error)) return false;
  // emplace keeps the first index of a repeated name, so lookups by name find the first block or
  // layer, as FindByName does.
  for (size_t i = 0; i < doc->blocks.size(); ++i) doc->block_index_.emplace(Dxf_Upper(doc->blocks[i].name), i);
  for (size_t i = 0; i < doc->layers.size(); ++i) doc->layer_index_.emplace(Dxf_Upper(doc->layers[i].name), i);
  return true;
}

const DxfBlock* DxfDocument::FindBlock(std::string_view name) const {
  auto it = block_index_.find(Dxf_Upper(name));
  return it == block_index_.end() ? nullptr : &blocks[it->second];
}
const DxfLayer* DxfDocument::FindLayer(std::string_view name) const {
  auto it = layer_index_.find(Dxf_Upper(name));
  return it == layer_index_.end() ? nullptr : &layers[it->second];
}
const DxfLtype* DxfDocument::FindLtype(std::string_view name) const { return FindByName(ltypes, name); }
const DxfStyle* DxfDocument::FindStyle(std::string_view name) const { return FindByName(styles, name); }

namespace {
const DxfTag* FindTag(const DxfDocument& doc, const DxfEntity& e, int code) {
  for (const DxfTag* t = doc.Begin(e); t != doc.End(e); ++t) {
    // Extended data ends the search, so groups inside it are never found; otherwise the first tag
    // with the code wins.
    if (t->code >= 1000) return nullptr;
    if (t->code == code) return t;
  }
  return nullptr;
}
}  // namespace

double Dxf_Num(const DxfDocument& doc, const DxfEntity& e, int code, double fallback) {
  const DxfTag* t = FindTag(doc, e, code);
  // String and binary tags give the fallback; any other type gives its number.
  return t && t->type != DxfValueType::kString && t->type != DxfValueType::kBinary ? t->number : fallback;
}
int64_t Dxf_Int(const DxfDocument& doc, const DxfEntity& e, int code, int64_t fallback) {
  const DxfTag* t = FindTag(doc, e, code);
  // Integer tags as they are, doubles truncated toward zero, anything else the fallback.
  return t && t->type == DxfValueType::kInt ? t->integer : (t && t->type == DxfValueType::kDouble ? static_cast<int64_t>(t->number) : fallback);
}
std::string Dxf_Str(const DxfDocument& doc, const DxfEntity& e, int code, const std::string& fallback) {
  const DxfTag* t = FindTag(doc, e, code);
  return t ? std::string(doc.Text(*t)) : fallback;
}
bool Dxf_Has(const DxfDocument& doc, const DxfEntity& e, int code) { return FindTag(doc, e, code) != nullptr; }
DxfV3 Dxf_Point(const DxfDocument& doc, const DxfEntity& e, int code_x, DxfV3 fallback) {
  // Each coordinate is found on its own, at code, code + 10 and code + 20 (10 reads 10, 20, 30). A
  // missing one takes its fallback component.
  return {Dxf_Num(doc, e, code_x, fallback.x), Dxf_Num(doc, e, code_x + 10, fallback.y),
          Dxf_Num(doc, e, code_x + 20, fallback.z)};
}
