// Loading a drawing into the display list: every drawable element on the
// shown layers with its attributes, the groups, and the members of
// group-bounded filled areas; and the unload.
#include <cmath>
#include <cstring>
#include <strings.h>
#include <vector>

#include "drawlib/paint.h"
#include "drawlib/prog_dlg.h"
#include "drawlib/render/arrow.h"
#include "drawlib/render/att_cache.h"
#include "drawlib/render/fill_groups.h"
#include "drawlib/render/record_fields.h"
#include "drawlib/render/renderer_state.h"
#include "drawlib/render/text_layout.h"
#include "maker/drawdb/reader.h"
#include "toolframe/dbcal.h"
#include "toolframe/displaylist/mdb.h"

namespace {

constexpr int kRecordBuffer = 65535;

bool ShownLayer(int layer) { return (layer >= 1 && layer <= 999) || layer == 32766 || layer == 32767; }

int AbsKind(int kind) { return kind < 0 ? -kind : kind; }

DlPen PenOf(DBCB* dbcb, int16_t pen, bool paint) {
  DlPen out;
  uint8_t r = 0, g = 0, b = 0;
  double width = -1;
  int found = paint ? ODB_Get_PaintPenInfo_CL(dbcb, pen, &r, &g, &b, &width, nullptr, nullptr)
                    : ODB_Get_PenInfo_CL(dbcb, pen, &r, &g, &b, &width, nullptr, nullptr);
  if (found) {
    out.colour = r | (g << 8) | (b << 16);
    out.width = width;
  }
  return out;
}

void AddLineAttr(DBCB* dbcb, int32_t position) {
  RenderDash dash;
  if (ODB_GET_ATT_LINE_Plus(dbcb, position, &dash.count, dash.values)) {
    if (dash.count < 0) dash.count = 0;
    if (dash.count > 10) dash.count = 10;
    MonState().dashes[position] = dash;
  }
}

void AddSymbAttr(DBCB* dbcb, int32_t position) {
  RenderSymbExt ext;
  if (ODB_GET_ATT_SYMB_Plus(dbcb, position, &ext.width_ratio, &ext.italic, &ext.unused1, &ext.unused2))
    MonState().symb_ext[position] = ext;
}

void AddHoles(DBCB* dbcb, int32_t position) {
  int count = ODB_Get_hole_chk(dbcb, position);
  if (count <= 0) return;
  MonHoles holes;
  for (int hole = 1; hole <= count && hole <= 32767; ++hole) {
    std::vector<std::array<uint8_t, 50>> segments;
    std::array<uint8_t, 50> seg{};
    for (int rc = ODB_Get_hole_prm(dbcb, position, int16_t(hole), seg.data()); rc == 0;
         rc = ODB_Get_hole_prmNext(dbcb, position, int16_t(hole), seg.data()))
      segments.push_back(seg);
    holes.push_back(std::move(segments));
  }
  MonState().holes[position] = std::move(holes);
}

void LineAttribute(DBCB* dbcb, const RecordFields& rec, AttRequest* req) {
  DisplayList* list = MDB_List();
  const AttValues& v = req->values;
  if (v.found) list->PutAtrLine(req->number, v.a, v.b, v.d, PenOf(dbcb, v.a, false));
  (void)rec;
}

// The attributes of a loaded element, by its kind's class.
void StoreAttributes(DBCB* dbcb, int kind, int32_t position, const RecordFields& rec) {
  DisplayList* list = MDB_List();
  AttRequest req;
  req.number = rec.I16(6);
  switch (kind) {
    case 1:
      req.cls = kAttClassPoint;
      AttCache_Get(dbcb, &req);
      if (req.values.found) list->PutAtrPoint(req.number, req.values.a, PenOf(dbcb, req.values.a, false));
      break;
    case 2: case 3: case 4: case 17: case 18:
      req.cls = kAttClassLine;
      AttCache_Get(dbcb, &req);
      LineAttribute(dbcb, rec, &req);
      AddLineAttr(dbcb, position);
      break;
    case 5: case 6: case 16: {
      req.cls = kAttClassLineFace;
      req.number2 = rec.I16(8);
      AttCache_Get(dbcb, &req);
      LineAttribute(dbcb, rec, &req);
      AddLineAttr(dbcb, position);
      DlPen paint;
      if (req.values2.found && Paint_UseDrawingPalette()) paint = PenOf(dbcb, req.values2.a, true);
      if (req.values2.found) list->PutAtrFace(req.number2, req.values2.a, req.values2.b, paint);
      AddHoles(dbcb, position);
      break;
    }
    case 7: case 8: case 19: {
      req.cls = kAttClassSymbol;
      AttCache_Get(dbcb, &req);
      AddSymbAttr(dbcb, position);
      char face[32] = {};
      if (req.values.found) {
        ODB_DB_Get_TrueTypeFontName(dbcb, req.values.b, face);
        face[31] = '\0';
        list->PutAtrText(req.number, req.values.a, req.values.b, req.values.d[0],
                         PenOf(dbcb, req.values.a, false), face, 0);
      }
      break;
    }
    case 9:
      req.cls = kAttClassMark;
      AttCache_Get(dbcb, &req);
      if (req.values.found)
        list->PutAtrMark(req.number, req.values.a, req.values.b, req.values.d[0],
                         PenOf(dbcb, req.values.a, false));
      break;
    case 10: case 11: case 12:
      req.cls = kAttClassLineArrow;
      req.number2 = rec.I16(8);
      AttCache_Get(dbcb, &req);
      LineAttribute(dbcb, rec, &req);
      if (req.values2.found)
        list->PutAtrArrow(req.number2, req.values2.a, req.values2.b, req.values2.d[0]);
      break;
  }
}

// Whether a record holds its kind's fixed fields.
bool Whole(const uint8_t* bytes, int length) {
  RecordFields rec(bytes, length);
  int kind = AbsKind(rec.I16(0));
  int fixed = Render_FixedLength(kind);
  return length >= fixed;
}

void Append(int32_t position, const uint8_t* bytes, int length) {
  MDB_AddPrmData(bytes, length);
  MDB_AppendPrm(position);
}

// The monitor's list as the fill groups' load sees it.
class MonFillGroupList : public FillGroupList {
 public:
  const DlNode* Find(int32_t number) const override { return MDB_FindPrm(number); }
  void Add(DBCB*, int32_t number, int, const uint8_t* bytes, int length) override { Append(number, bytes, length); }
};

}  // namespace

void MonDraw_LoadFillGroups(DBCB* dbcb, const RecordFields& fill, std::vector<uint8_t>* buffer) {
  MonFillGroupList list;
  Render_LoadFillGroups(dbcb, fill, list, buffer);
}

namespace {

void LoadPass(DBCB* dbcb) {
  MonRenderer& r = MonState();
  OGET_PFRAME(dbcb, &r.min_x, &r.min_y, &r.max_x, &r.max_y);
  Arrow_LoadAngles(dbcb);
  double p[4] = {0, 0, 0, 0};
  OGET_PSIZE(dbcb, &p[0], &p[1], &p[2], &p[3]);
  bool all = true;
  for (double v : p) all = all && std::fabs(v) > 0.00001;
  if (all) {
    r.min_x = std::min({r.min_x, p[0], p[2]});
    r.min_y = std::min({r.min_y, p[1], p[3]});
    r.max_x = std::max({r.max_x, p[0], p[2]});
    r.max_y = std::max({r.max_y, p[1], p[3]});
  }
  std::vector<uint8_t> buffer(kRecordBuffer);
  AttCache_Init();
  // First sweep: drawable elements on the shown layers, pasted images on any.
  ODB_HEAD(dbcb);
  for (int32_t position = 0; ODB_RTN(dbcb, &position) == 0; ODB_SKP(dbcb)) {
    int length = Render_ReadRecord(dbcb, &buffer);
    if (!length || !Whole(buffer.data(), length)) continue;
    RecordFields rec(buffer.data(), length);
    int16_t kind = rec.I16(0), layer = rec.I16(2);
    if (kind == 7 && rec.I16(48) > kTextMaxBytes) {
      int16_t cut = kTextMaxBytes;
      std::memcpy(buffer.data() + 48, &cut, 2);
    }
    if (!ShownLayer(layer) && kind != 20) continue;
    int k = AbsKind(kind);
    if (k < 1 || k > 20 || k == 14 || k == 15) continue;
    Append(position, buffer.data(), length);
    StoreAttributes(dbcb, k, position, rec);
  }
  AttCache_Free();
  // Second sweep: every group, whatever its layer, once.
  ODB_HEAD(dbcb);
  for (int32_t position = 0; ODB_RTN(dbcb, &position) == 0; ODB_SKP(dbcb)) {
    int length = Render_ReadRecord(dbcb, &buffer);
    if (length < 60 || RecordFields(buffer.data(), length).I16(0) != 13) continue;
    if (!MDB_FindPrm(position)) Append(position, buffer.data(), length);
  }
  // Third sweep: the members of group-bounded filled areas.
  std::vector<int32_t> fills;
  ODB_HEAD(dbcb);
  for (int32_t position = 0; ODB_RTN(dbcb, &position) == 0; ODB_SKP(dbcb)) {
    int length = Render_ReadRecord(dbcb, &buffer);
    RecordFields rec(buffer.data(), length);
    if (length >= 60 && rec.I16(0) == 16 && rec.I16(10) == -4) fills.push_back(position);
  }
  for (int32_t position : fills) {
    const DlNode* node = MDB_FindPrm(position);
    if (!node) continue;
    std::vector<uint8_t> fill(node->data(), node->data() + node->length());
    MonDraw_LoadFillGroups(dbcb, RecordFields(fill.data(), int(fill.size())), &buffer);
  }
}

}  // namespace

int VekMonOpen(const char* path, int32_t hold_tag, int mirror) {
  MonRenderer& r = MonState();
  if (r.loaded) return 2;
  ProgDlg_Open(0, 0, "モニタの準備中です");
  MDB_ResetPrmList(mirror);
  r.symb_ext.clear();
  r.dashes.clear();
  r.holes.clear();
  r.element_colours.clear();
  r.mirror = mirror ? 1 : 0;
  r.has_background_image = false;
  r.paste_count = 0;
  r.path = path;
  r.hold_taken = false;
  r.min_x = r.min_y = r.max_x = r.max_y = 0;
  DBCB dbcb{};
  ODBX_DLL_INIT(&dbcb);
  int result = 1;
  if (ODB_OPEN_forREAD(&dbcb, path) == 0) {
    int32_t flag = 0;
    ODB_Get_PDBHeadInfo(&dbcb, 0, &flag);
    r.text_mode = flag ? 1 : 2;
    char level[9] = {};
    OGET_EXTEND_LEVEL(&dbcb, 0, level);
    r.step = strcasecmp(level, "STEP") == 0;
    Text_SetMode(r.text_mode);
    Text_SetStep(r.step);
    char name[257] = {};
    uint8_t four[4] = {};
    if (ODB_GET_IMAGE_File_Inf2(&dbcb, name, &r.background_x, &r.background_y, four) == 0) {
      name[256] = '\0';
      r.has_background_image = true;
      r.background_name = name;
      r.background_rgb[0] = four[1];
      r.background_rgb[1] = four[2];
      r.background_rgb[2] = four[3];
    }
    r.paste_count = ODB_GET_IMAGE_File_PasteCount(&dbcb);
    r.loaded = true;
    LoadPass(&dbcb);
    ODB_CLOSE(&dbcb);
    result = 0;
    if (MDB_List()) MDB_List()->InvalidateBoxes();
  }
  ODBX_DLL_FIN(&dbcb);
  if (!r.read_only) {
    std::memset(&r.hold, 0, sizeof r.hold);
    // Only a hold the manager granted is released at the close.
    if (DB_OPEN_TAGGED(&r.hold, path, hold_tag) == 0) r.hold_taken = true;
    else result = 1;
  }
  ProgDlg_Close();
  return result;
}

int VekMonClose() {
  MonRenderer& r = MonState();
  if (r.hold_taken) DB_CLOSE_TAGGED(&r.hold);
  r.hold_taken = false;
  bool was_loaded = r.loaded;
  r.symb_ext.clear();
  r.dashes.clear();
  r.holes.clear();
  // The colour table is keyed by this drawing's element numbers.
  r.element_colours.clear();
  r.converted.Clear();
  MDB_FreePrmList();
  r.loaded = false;
  return was_loaded ? 0 : 1;
}
