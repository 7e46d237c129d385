// Loading a drawing into the display list: every drawable element on the
// shown layers with its attributes, the groups, and the members of
// group-bounded filled areas; and the unload.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>
#include <vector>

#include "drawlib/prog_dlg.h"
#include "drawlib/render/arrow.h"
#include "drawlib/render/element_load.h"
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

void LoadPass(MonRenderer& r, DBCB* dbcb) {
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
  // Fills bounded by groups, noted as they are loaded.
  std::vector<int32_t> fills;
  {
    RenderElementLoad load(dbcb, MDB_List(), &r.lists);
    // First sweep: drawable elements on the shown layers, pasted images on any.
    const uint64_t total = static_cast<uint64_t>(std::max<int32_t>(ODB_ElementCount(dbcb), 0));
    uint64_t read = 0;
    ODB_HEAD(dbcb);
    for (int32_t position = 0; ODB_RTN(dbcb, &position) == 0; ODB_SKP(dbcb)) {
      MonDraw_Report(r, "loading", std::min(++read, total), total);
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
      if (kind == 16 && length >= 60 && rec.I16(10) == -4) fills.push_back(position);
      load.Store(k, position, rec);
    }
  }
  // Second sweep: every group, whatever its layer, once.
  ODB_HEAD(dbcb);
  for (int32_t position = 0; ODB_RTN(dbcb, &position) == 0; ODB_SKP(dbcb)) {
    int length = Render_ReadRecord(dbcb, &buffer);
    if (length < 60 || RecordFields(buffer.data(), length).I16(0) != 13) continue;
    if (!MDB_FindPrm(position)) Append(position, buffer.data(), length);
  }
  // Then the members of group-bounded filled areas.
  MonFillGroupList list;
  for (int32_t position : fills) {
    const DlNode* node = MDB_FindPrm(position);
    if (!node) continue;
    // A copy: the list grows while its groups are read.
    std::vector<uint8_t> fill(node->data(), node->data() + node->length());
    Render_LoadFillGroups(dbcb, RecordFields(fill.data(), int(fill.size())), list, &buffer);
  }
}

}  // namespace

int VekMonOpen(MonRenderer& r, const char* path, int32_t hold_tag, int mirror) {
  if (r.loaded) return 2;
  ProgDlg_Open(0, 0, "モニタの準備中です");
  MDB_ResetPrmList(mirror);
  r.lists.Clear();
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
    LoadPass(r, &dbcb);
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

int VekMonClose(MonRenderer& r) {
  if (r.hold_taken) DB_CLOSE_TAGGED(&r.hold);
  r.hold_taken = false;
  bool was_loaded = r.loaded;
  r.lists.Clear();
  // The colour table is keyed by this drawing's element numbers.
  r.element_colours.clear();
  r.converted.Clear();
  MDB_FreePrmList();
  r.loaded = false;
  return was_loaded ? 0 : 1;
}
