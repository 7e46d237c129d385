/*
 * Moves a print condition from one machine to another and, for raster-to-raster moves of drawing
 * output, rewrites its pen scheme for the target. PrnCond_TransferToMachine compares the two
 * machines' classes: equal classes only change the machine id; otherwise settings and paper come
 * from the target's default condition and transferPens collects the pens the tables reference,
 * converts each one's attributes with PrnCond_ConvertPen and renumbers the references, merging
 * pens through mergePens when more are used than the scheme holds. markAllPensUsed then flags
 * every pen of the target's scheme. A scheme holds 50 pens on an extended-scheme machine, else 10.
 */
#include "docprint/docjob/prn_transfer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/devdef/bit_set.h"
#include "driver/common/drv_pens.h"
#include "drawlib/pen_attr.h"
#include "maker/devinfo/devinfo.h"
#include "spooler/machine/machine.h"
#include "spooler/pinfo/pen_entry.h"
#include "spooler/sheetdefs/sheet_defaults.h"
#include "spooler/sheetdefs/sheet_pens.h"
#include "tools/machines/machine_ids.h"
#include "tools/machines/pen_tables.h"

namespace {

constexpr int kIsoHolder = 20;
constexpr int kMaxThickCode = 18;
constexpr int kMaxColourCode = 15;
constexpr int kPenTableMax = 50;

unsigned char* conditionBytes(VekPrintCondition* c) { return reinterpret_cast<unsigned char*>(c); }

// Image-print machines and model code 8026 use pen group 1 and 50 pens instead of group 0 and 10.
bool extendedScheme(int mid) { return VekDev_IsImagePrintMid(mid) || VekDev_ModelCode(mid) == 8026; }

float dotSize(const VekDeviceDef& def) { return def.prm.dot_pitch_mm; }

double widthOf(const VekDeviceDef& def, int kind, int code) {
  // Kinds 16 and 17 are measured in dots: code 3 at a 0.1 mm pitch is 0.3 mm. Other kinds take
  // VekPen_WidthMm's width, 0 when it sets none.
  if (kind == 16 || kind == 17) return code * static_cast<double>(dotSize(def));
  double width = 0.0;
  VekPen_WidthMm(kind, code, &width);
  return width;
}

bool supportsAnyThickness(const VekDeviceDef& def, int kind) {
  for (int code = 1; code <= kMaxThickCode; ++code)
    if (VekDev_ThickSupported(&def, kind, code)) return true;
  return false;
}

bool supportsAnyColour(const VekDeviceDef& def, int kind) {
  for (int code = 1; code <= kMaxColourCode; ++code)
    if (VekDev_ColorSupported(&def, kind, code)) return true;
  return false;
}

bool rowSupported(const VekDeviceDef& def, const VekPenAttrRow& row) {
  return VekDev_HolderSupported(&def, row.holder_kind) && VekDev_ThickSupported(&def, row.holder_kind, row.thickness) &&
         VekDev_ColorSupported(&def, row.holder_kind, row.colour);
}

// The target's kind-20 code nearest to a width: the first of equally near
// ones; 0 when the target offers none.
int nearestIsoCode(const VekDeviceDef& target, double width) {
  double best = 999.9;
  int code = 0;
  for (int c = 1; c <= kMaxThickCode; ++c) {
    if (!VekDev_ThickSupported(&target, kIsoHolder, c)) continue;
    const double d = std::abs(widthOf(target, kIsoHolder, c) - width);
    if (d < best) best = d, code = c;
  }
  return code;
}

// The first pen row of the defaults' ten whose attributes the target
// supports, and the first of a holder kind; null when none.
const VekPenAttrRow* firstSupportedDefault(const VekDeviceDef& target, const VekPrnPenBlock& defaults) {
  for (const VekPenAttrRow& row : defaults.body.pens.rows)
    if (rowSupported(target, row)) return &row;
  return nullptr;
}
const VekPenAttrRow* firstDefaultOfKind(const VekPrnPenBlock& defaults, int kind) {
  for (const VekPenAttrRow& row : defaults.body.pens.rows)
    if (row.holder_kind == kind) return &row;
  return nullptr;
}

// Pen numbers the two tables reference: (table, index) pairs.
struct PenRef {
  bool layer_table;  // true: the layer-and-pen table, else the pen table
  int index;
};

int refPen(const VekPrnPenBlock& block, const PenRef& r) {
  return r.layer_table ? block.body.pens.layer_pens[r.index].vek_pen : block.body.pens.pen_table[r.index].vek_pen;
}
void setRefPen(VekPrnPenBlock* block, const PenRef& r, int pen) {
  if (r.layer_table)
    block->body.pens.layer_pens[r.index].vek_pen = static_cast<int16_t>(pen);
  else
    block->body.pens.pen_table[r.index].vek_pen = static_cast<int16_t>(pen);
}

std::vector<PenRef> allRefs(const VekPrnPenBlock& block) {
  std::vector<PenRef> refs;
  // Counts are clamped to 50 entries so an oversized count never indexes past the tables.
  const int pens = std::min<int>(block.body.pens.pen_table_count, kPenTableMax);
  for (int i = 0; i < pens; ++i) refs.push_back({false, i});
  const int layers = std::min<int>(block.body.pens.layer_pen_count, kPenTableMax);
  for (int i = 0; i < layers; ++i) refs.push_back({true, i});
  return refs;
}

// Renumbers references old -> new, each reference at most once.
class Renumbering {
 public:
  // done_ marks each reference once moved, so with moves 3 -> 1 then 1 -> 2 the reference that
  // came from pen 3 stays on 1.
  explicit Renumbering(VekPrnPenBlock* block) : block_(block), refs_(allRefs(*block)), done_(refs_.size(), false) {}
  void move(int old_pen, int new_pen) {
    for (size_t i = 0; i < refs_.size(); ++i) {
      if (done_[i] || refPen(*block_, refs_[i]) != old_pen) continue;
      setRefPen(block_, refs_[i], new_pen);
      done_[i] = true;
    }
  }

 private:
  VekPrnPenBlock* block_;
  std::vector<PenRef> refs_;
  std::vector<bool> done_;
};

// A pen whose holder kind has supported thicknesses on the target, then
// the wider, then one with supported colours, then the smaller colour code.
bool betterRow(const VekDeviceDef& target, const VekPenAttrRow& a, const VekPenAttrRow& b) {
  // True means a is better; mergePens replaces a pen's group only when a later group is strictly
  // better.
  const bool ta = supportsAnyThickness(target, a.holder_kind), tb = supportsAnyThickness(target, b.holder_kind);
  if (ta != tb) return ta;
  const double wa = widthOf(target, a.holder_kind, a.thickness), wb = widthOf(target, b.holder_kind, b.thickness);
  if (wa != wb) return wa > wb;
  const bool ca = supportsAnyColour(target, a.holder_kind), cb = supportsAnyColour(target, b.holder_kind);
  if (ca != cb) return ca;
  return a.colour < b.colour;
}

struct Slot {
  VekPenAttrRow row;
  int old_pen;
  int group;
};

// More used pens than the scheme holds: equal rows share a group, groups
// are spread over the F pens, and each new pen takes the best row of the
// groups that fall on it. Slots keep their own row, so every reference
// ends on a pen that holds its own group's row or a better one merged
// with it.
void mergePens(const VekDeviceDef& source, const VekDeviceDef& target, const VekPrnPenBlock& defaults,
               const VekPrnPenBlock& from, int target_groups, int max_pens, const std::vector<int>& used,
               VekPrnPenBlock* to) {
  std::vector<Slot> slots;
  // Group numbers start at 1, so group g's row sits at index g - 1.
  std::vector<VekPenAttrRow> groups;  // group g's row at g - 1
  for (int pen : used) {
    Slot s{};
    VekPen_MachinePenAttr(&from, target_groups, pen, &s.row);
    PrnCond_ConvertPen(source, target, defaults, &s.row);
    s.old_pen = pen;
    const auto same = std::find_if(groups.begin(), groups.end(), [&](const VekPenAttrRow& r) {
      return std::memcmp(&r, &s.row, sizeof r) == 0;  // byte for byte: rows are binary
    });
    // A row equal to an earlier group joins it; a new row takes the next number, which is its
    // index after push_back plus one.
    s.group = static_cast<int>(same - groups.begin()) + 1;
    if (same == groups.end()) groups.push_back(s.row);
    slots.push_back(s);
  }
  const int group_count = static_cast<int>(groups.size());
  auto newPen = [&](int g) {
    // With no more groups than pens, each group keeps its own number as its new pen.
    if (group_count <= max_pens) return g;
    // Otherwise groups are spread proportionally and rounded: 60 groups on 50 pens put group 1 on
    // pen 1, 3 on 3, 6 on 5 and 60 on 50, so several groups share a pen.
    const int n = static_cast<int>(static_cast<double>(max_pens) / group_count * g + 0.5);
    return std::min(max_pens, std::max(1, n));
  };
  // The best group of each new pen (the lower group among equals).
  std::vector<int> best(max_pens + 1, 0);
  for (int g = 1; g <= group_count; ++g) {
    const int n = newPen(g);
    if (best[n] == 0 || betterRow(target, groups[g - 1], groups[best[n] - 1])) best[n] = g;
  }
  // Pens no group falls on stay as transferPens cleared them.
  for (int n = 1; n <= max_pens; ++n)
    if (best[n]) VekPrn_SetPenEntry(to, target_groups, n, &groups[best[n] - 1]);
  Renumbering renumber(to);
  // Each used pen's references follow its group's new pen.
  for (const Slot& s : slots) renumber.move(s.old_pen, newPen(s.group));
}

void transferPens(int source_mid, int target_mid, const VekDeviceDef& source, const VekDeviceDef& target,
                  const VekPrintCondition& p, const VekPrintCondition& defaults, VekPrintCondition* s) {
  const VekPrnPenBlock& from = p.block;
  const bool source_ext = extendedScheme(source_mid);
  const bool target_ext = extendedScheme(target_mid);
  // The group index, 1 for the extended scheme and 0 otherwise, selects the scheme in the
  // pen-entry calls.
  const int source_groups = source_ext ? 1 : 0;
  const int target_groups = target_ext ? 1 : 0;

  // 1. Used pens.
  std::vector<bool> is_used(kPenTableMax + 1, false);
  for (const PenRef& r : allRefs(from)) {
    const int pen = refPen(from, r);
    // Pen numbers outside 1..50 do not count as used.
    if (pen >= 1 && pen <= kPenTableMax) is_used[pen] = true;
  }
  std::vector<int> used;
  for (int pen = 1; pen <= kPenTableMax; ++pen)
    if (is_used[pen]) used.push_back(pen);
  const int b = static_cast<int>(used.size());
  // 2. Pens of the source the source machine supports.
  int j = 0;
  // j counts the source scheme's pens whose holder, thickness and colour the source machine
  // supports.
  for (int n = 1; n <= (source_ext ? 50 : 10); ++n) {
    VekPenAttrRow row;
    VekPen_MachinePenAttr(&from, source_groups, n, &row);
    if (rowSupported(source, row)) ++j;
  }
  // 3. The scheme's size.
  const int f = source_ext ? 50 : 10;
  // Traces the used count, the supported source pens and the scheme size to standard output.
  std::printf(" 使用ﾍﾟﾝ[%d] 作成ﾍﾟﾝ[%d] Maxﾍﾟﾝ[%d]\n", b, j, f);
  std::fflush(stdout);
  // 4. Clear the ten rows.
  std::memset(s->block.body.pens.rows, 0, sizeof s->block.body.pens.rows);

  auto takeOver = [&](int old_pen, int new_pen) {
    VekPenAttrRow row;
    VekPen_MachinePenAttr(&from, source_groups, old_pen, &row);
    PrnCond_ConvertPen(source, target, defaults.block, &row);
    VekPrn_SetPenEntry(&s->block, target_groups, new_pen, &row);
  };
  // When both counts fit, pens 1..j keep their numbers and the references are left as they are.
  if (b <= f && j <= f) {
    for (int n = 1; n <= j; ++n) takeOver(n, n);
  } else if (b <= f) {
    Renumbering renumber(&s->block);
    for (int i = 0; i < b; ++i) {
      takeOver(used[i], i + 1);
      renumber.move(used[i], i + 1);
    }
  } else {
    mergePens(source, target, defaults.block, from, target_groups, f, used, &s->block);
  }
}

void markAllPensUsed(int target_mid, VekPrintCondition* s) {
  const bool target_ext = extendedScheme(target_mid);
  unsigned char* bytes = conditionBytes(s);
  // Bytes 218..219 and 222..223 and both use-bit sets are cleared before every pen of the target's
  // scheme is set again.
  std::memset(bytes + 218, 0, 2);
  std::memset(bytes + 222, 0, 2);
  std::memset(s->pen_use_bits, 0, sizeof s->pen_use_bits);
  std::memset(s->group_pen_use_bits, 0, sizeof s->group_pen_use_bits);
  s->block.tail.pen_groups = target_ext ? 1 : 0;
  for (int pen = 1; pen <= (target_ext ? 50 : 10); ++pen) {
    int group = 0, number = 0;
    // A pen the split does not accept gets no bit.
    if (!VekPrn_PenSplitGroupNo(target_ext ? 1 : 0, pen, &group, &number)) continue;
    // Group 0 bits are set at offset 220; group g's at 381 + 2g, so group 1's at 383.
    unsigned char* set = group == 0 ? bytes + 220 : bytes + 381 + 2 * group;
    VekPrn_PenUseBitSet(number, set, 2, 0, 1);
  }
}

bool isHighClass(int device_class) {
  return device_class == 8501 || device_class == 8503 || device_class == 8551 || device_class == 8552;
}

}  // namespace

void PrnCond_ColourValue(int code, unsigned char rgb[3]) {
  static const unsigned char kValues[15][3] = {
      {0, 0, 0},       {0, 0, 255},     {255, 0, 0},   {0, 255, 0},     {0, 255, 255},
      {168, 255, 0},   {168, 81, 0},    {255, 214, 0}, {255, 0, 255},   {255, 168, 214},
      {255, 255, 0},   {255, 160, 0},   {0, 168, 0},   {255, 168, 255}, {230, 0, 0}};
  // Codes 1..15 index the table; any other code gives all three bytes 255.
  if (code >= 1 && code <= 15) {
    std::memcpy(rgb, kValues[code - 1], 3);
  } else {
    rgb[0] = rgb[1] = rgb[2] = 255;
  }
}

void PrnCond_ConvertPen(const VekDeviceDef& source, const VekDeviceDef& target, const VekPrnPenBlock& defaults,
                        VekPenAttrRow* row) {
  // A holder the target supports is kept; only kind-20 rows get thickness and colour fitted,
  // others return unchanged.
  if (VekDev_HolderSupported(&target, row->holder_kind)) {
    if (row->holder_kind != kIsoHolder) return;
    if (!VekDev_ThickSupported(&target, kIsoHolder, row->thickness))
      row->thickness = static_cast<int16_t>(nearestIsoCode(target, widthOf(source, row->holder_kind, row->thickness)));
    if (!VekDev_ColorSupported(&target, kIsoHolder, row->colour)) {
      // An unsupported colour becomes the lowest supported kind-20 colour; with none, it stays.
      for (int c = 1; c <= kMaxColourCode; ++c) {
        if (VekDev_ColorSupported(&target, kIsoHolder, c)) {
          row->colour = c;
          break;
        }
      }
    }
    return;
  }
  const VekPenAttrRow* first = firstSupportedDefault(target, defaults);
  // An unsupported holder is converted only when the target's first supported default row is kind
  // 20; otherwise the row is left as it is.
  if (!first || first->holder_kind != kIsoHolder) return;
  const VekPenAttrRow* iso_default = firstDefaultOfKind(defaults, kIsoHolder);
  const int kind = row->holder_kind;
  // Thickness and colour start from the first kind-20 default row, or 0 without one.
  int16_t thickness = iso_default ? iso_default->thickness : 0;
  if (supportsAnyThickness(source, kind))
    thickness = static_cast<int16_t>(nearestIsoCode(target, widthOf(source, kind, row->thickness)));
  int32_t colour = iso_default ? iso_default->colour : 0;
  if (supportsAnyColour(source, kind)) {
    unsigned char want[3], have[3];
    // Colours are matched by table value on the code's low 16 bits; no exact match leaves colour
    // 0, not the default.
    PrnCond_ColourValue(row->colour & 0xFFFF, want);
    colour = 0;
    for (int c = 1; c <= kMaxColourCode; ++c) {
      if (!VekDev_ColorSupported(&target, kIsoHolder, c)) continue;
      PrnCond_ColourValue(c, have);
      if (std::memcmp(want, have, 3) == 0) {
        colour = c;
        break;
      }
    }
  }
  row->holder_kind = kIsoHolder;
  row->thickness = thickness;
  row->colour = colour;
}

int PrnCond_TransferToMachine(int target_mid, VekPrintCondition* p) {
  const int source_mid = p->machine_id;
  const int target_class = DevInf_GetSeleaseMID(target_mid);
  const int source_class = DevInf_GetSeleaseMID(source_mid);
  if (target_class == source_class) {
    p->machine_id = target_mid;
    return 1;
  }
  VekPrintCondition s;
  // s starts as a copy of p, so whatever is not rewritten below is kept when s is copied back.
  std::memcpy(&s, p, sizeof s);
  const int output_class = VekPrn_OutputClass(p->output_code);
  VekPrintCondition n;
  std::memset(&n, 0, sizeof n);
  // n is the target's default condition for the output code; only drawing-class output passes its
  // drawing kind id.
  VekPrn_QuzDefReadByKind(target_mid, p->output_code, output_class == 1 ? p->block.drawing_kind_id : 0, &n);
  VekDeviceDef source{}, target{};
  device_machine_read(source_mid, &source);
  device_machine_read(target_mid, &target);
  // Settings, paper and pens move only when both machines check as 2; otherwise p comes back
  // unchanged and the result is still 1.
  if (DevInf_VekMachine_IdCheckPenRast(source_mid) == 2 && DevInf_VekMachine_IdCheckPenRast(target_mid) == 2) {
    // Settings.
    s.calc_pen_mode2 = 1;
    const int resolutions = DevInf_UseIF_QuerySelectResCount(target_mid);
    // The divisor is clamped to the number of resolutions the target offers.
    if (s.resolution_divisor > resolutions) s.resolution_divisor = static_cast<uint16_t>(resolutions);
    // Bytes 413 through 453 (41 bytes) come from the target's defaults.
    std::memcpy(conditionBytes(&s) + 413, conditionBytes(&n) + 413, 453 - 413 + 1);
    s.colour_mode = p->colour_mode;
    s.machine_id = target_mid;
    // Paper.
    const unsigned char* target_bytes = reinterpret_cast<const unsigned char*>(&target);
    // A feed kind or paper code whose bit is not set in the target definition's tables at 624 and
    // 625 falls back to the default's.
    if (!BitSet_Test(p->paper.feed_kind, target_bytes + 624, 1, 0)) s.paper.feed_kind = n.paper.feed_kind;
    if (!BitSet_Test(p->paper.paper_code, target_bytes + 625, 7, 0)) s.paper.paper_code = n.paper.paper_code;
    // Extra length is kept only when feed kind is 2 before and after; a kind-2 source moved to
    // another kind takes the default's, every other case clears it.
    if (p->paper.feed_kind == 2 && s.paper.feed_kind == 2) {
      // kept
    } else if (p->paper.feed_kind == 2) {
      s.extra_length = n.extra_length;
    } else {
      s.extra_length = 0;
    }
    if (output_class == 1) {
      s.block.second_machine_id = target_class;
      // Image preparation comes from the defaults only when moving onto a high class from one that
      // is not.
      if (isHighClass(target_class) && !isHighClass(source_class)) s.image_prep = n.image_prep;
      transferPens(source_mid, target_mid, source, target, *p, n, &s);
      // Marking follows the transfer, so every pen of the target's scheme ends flagged as used
      // whichever pens were taken over.
      markAllPensUsed(target_mid, &s);
    }
  }
  std::memcpy(p, &s, sizeof s);
  return 1;
}
