// The demonstration machines' files: VEKMACHI.* and DEVINFO.INI (product
// folder), DMY_PEN.BIN and the frame drawings (sheet folder), all from the
// one machine table.
#include <cstring>
#include <string>
#include <vector>

#include "data/datagen.h"
#include "data/machine_table.h"
#include "drawlib/device_def_writer.h"
#include "maker/devinfo/devinfo_writer.h"
#include "tools/machines/machine_ids.h"

namespace {

// Writes the message as "machine <mid>: <what>" into *error and returns false, so each check below
// can report and stop in a single return.
bool Fail(std::string* error, int mid, const std::string& what) {
  *error = "machine " + std::to_string(mid) + ": " + what;
  return false;
}

// Texts must fit their fields whole: a cut name would be a silent error in
// the table.
bool SetText(char* field, size_t capacity, const char* text, int mid, const char* what, std::string* error) {
  // One byte of the field is kept for the terminator: a 16-byte field takes at most 15 characters,
  // and a 16-character text fails here instead of being cut.
  if (std::strlen(text) > capacity - 1) return Fail(error, mid, std::string(what) + " is too long");
  VekDevDef_SetText(field, capacity, text);
  return true;
}

// Fills one device definition from a table row and stops at the first text that does not fit or
// the first value a VekDevDef_ setter refuses, leaving *error set and the definition only partly
// filled.
bool BuildDef(const DataGenMachine& m, VekDeviceDef* def, std::string* error) {
  // Zeroing first means every field not set below, the stroke-font record included, goes out as
  // zero.
  std::memset(def, 0, sizeof *def);
  VekDevCommon& common = def->common;
  common.model_code = m.model;
  // The four texts are checked in order and the || stops at the first failure, so only the first
  // text that is too long is reported.
  if (!SetText(common.name, sizeof common.name, m.name, m.mid, "the device name", error) ||
      !SetText(common.short_name, sizeof common.short_name, m.short_name, m.mid, "the short name", error) ||
      !SetText(common.cut_frame_name, sizeof common.cut_frame_name, m.cut_frame, m.mid, "the cut-sheet frame",
               error) ||
      !SetText(common.roll_frame_name, sizeof common.roll_frame_name, m.roll_frame, m.mid, "the roll frame",
               error))
    return false;
  // These numbers are copied with plain casts into the record's one-byte fields; only the sheet
  // kinds, holders, codes, feeds and materials below pass through setters that can refuse a value.
  common.device_class = static_cast<uint8_t>(m.device_class);
  common.connection_kind = static_cast<uint8_t>(m.connection_kind);
  common.printing_device_kind = static_cast<int8_t>(m.printing_device_kind);
  common.output_kind = static_cast<uint8_t>(m.output_kind);
  for (int kind : m.sheet_kinds)
    if (!VekDevDef_SetSheetKind(def, kind)) return Fail(error, m.mid, "bad sheet kind " + std::to_string(kind));

  // The definition keeps the paper size and dot pitch as float, while the frame drawings are drawn
  // from the table's double values.
  def->prm.width_mm = static_cast<float>(m.width_mm);
  def->prm.height_mm = static_cast<float>(m.height_mm);
  def->prm.dot_pitch_mm = static_cast<float>(m.dot_pitch_mm);

  VekStkHold& pen = def->pen;
  pen.pen_count = static_cast<int8_t>(m.pen_count);
  pen.numbered_stockers = static_cast<uint8_t>(m.numbered_stockers);
  pen.uses_pen_no = static_cast<uint8_t>(m.uses_pen_no);
  pen.dot_stocker = static_cast<uint8_t>(m.dot_stocker);
  // Each holder is set before any thickness or colour code is allowed for it, and the first
  // refused code ends the build with the holder kind named in the message.
  for (const DataGenHolder& holder : m.holders) {
    const std::string kind = "holder " + std::to_string(holder.kind);
    if (!VekDevDef_SetHolder(def, holder.kind)) return Fail(error, m.mid, "bad " + kind);
    for (int code : holder.thick_codes)
      if (!VekDevDef_AllowThick(def, holder.kind, code))
        return Fail(error, m.mid, kind + " cannot take thickness code " + std::to_string(code));
    for (int code : holder.colour_codes)
      if (!VekDevDef_AllowColor(def, holder.kind, code))
        return Fail(error, m.mid, kind + " cannot take colour code " + std::to_string(code));
  }
  for (int feed : m.feed_kinds)
    if (!VekDevDef_SetFeedKind(def, feed)) return Fail(error, m.mid, "bad feed kind " + std::to_string(feed));
  for (int material : m.materials)
    if (!VekDevDef_SetMaterial(def, material)) return Fail(error, m.mid, "bad material " + std::to_string(material));
  // The stroke-font record stays zero: no part of the suite reads it.
  return true;
}

}  // namespace

// Builds every definition first and writes files only afterwards, in this order: VEKMACHI.*,
// DEVINFO.INI, DMY_PEN.BIN, then the frame drawings. A failed write returns at once, so the files
// written before it stay on disk.
bool DataGen_Machines(const std::string& vek_dir, const std::string& sheets_dir, std::string* error) {
  const std::vector<DataGenMachine>& table = DataGen_MachineTable();
  // machines is sized up front and filled by index, while models and rows are pushed in the same
  // loop, so entry i of all three comes from table[i].
  std::vector<VekMachiMachine> machines(table.size());
  std::vector<VekDmyPenEntry> models;
  std::vector<DevInfRow> rows;
  for (size_t i = 0; i < table.size(); ++i) {
    const DataGenMachine& m = table[i];
    machines[i].mid = m.mid;
    // A row that cannot be built stops the run before any file is written, since all writing comes
    // after this loop.
    if (!BuildDef(m, &machines[i].def, error)) return false;
    models.push_back({m.mid, m.model});
    rows.push_back({m.mid, m.model, m.printdriver, m.penrast, m.color, m.colormode, m.ui, m.flatbed, m.rescount,
                    m.printer});
  }
  if (!VekMachi_WriteFiles(vek_dir.c_str(), machines.data(), static_cast<int>(machines.size()))) {
    *error = "cannot write VEKMACHI.* into " + vek_dir;
    return false;
  }
  if (!DevInf_WriteTable((vek_dir + "/DEVINFO.INI").c_str(), rows.data(), static_cast<int>(rows.size()))) {
    *error = "cannot write DEVINFO.INI";
    return false;
  }
  if (!VekPrn_DmyPenWrite((sheets_dir + "/DMY_PEN.BIN").c_str(), models.data(), static_cast<int>(models.size()))) {
    *error = "cannot write DMY_PEN.BIN";
    return false;
  }
  // The frames come last; DataGen_Frames writes two drawings per machine into the sheet folder and
  // fills *error itself.
  return DataGen_Frames(sheets_dir, error);
}
