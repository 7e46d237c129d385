/*
 * Answers per-machine questions from three sources: fixed id lists, the DMY_PEN.BIN record file in
 * the sheet folder, and the machine's device definition. VekPrn_DmyPenLookup builds the file path
 * and passes it to VekPrn_PSheetNameHeadGet, which scans the records in file order.
 * VekDev_ModelCode keeps the looked-up value only when DevInf_IsModelCode accepts it.
 * VekDev_OutputClass reads the definition with device_machine_read and maps its output kind to a
 * class, then lets the machine id override that class.
 */
#include "tools/machines/machine_ids.h"

#include <cstdio>
#include <string>

#include "base/devdef/device_def.h"
#include "drawlib/device_def_writer.h"
#include "maker/devinfo/devinfo.h"
#include "maker/settings/settings.h"
#include "platform/kernel/crt.h"

// Reads one record at a time and stops at the first match, so a key stored twice yields its first
// value. A key stored with value 0 cannot be told apart from a missing key.
int VekPrn_PSheetNameHeadGet(const char* path, int key) {
  FILE* file = crt_fopen(path, "rb");
  if (!file) {
    std::printf("VekPrn_PSheetNameHeadGet fopen Error\n");
    return 0;
  }
  int value = 0;
  VekDmyPenEntry entry;
  // A trailing piece shorter than a record is not read as one.
  while (std::fread(&entry, sizeof entry, 1, file) == 1) {
    if (entry.key == key) {
      value = entry.value;
      break;
    }
  }
  std::fclose(file);
  return value;
}

int VekPrn_DmyPenLookup(int key) {
  char dir[MAX_PATH] = {};
  VekIni_GetSheetDir(dir);
  std::string path(dir);
  path.append("\\DMY_PEN.BIN");
  return VekPrn_PSheetNameHeadGet(path.c_str(), key);
}

int VekPrn_DmyPenWrite(const char* path, const VekDmyPenEntry* entries, int count) {
  // A negative count writes nothing and returns 0. Otherwise the size is count times 8 bytes, so 5
  // records give 40 bytes.
  if (count < 0) return 0;
  return VekMachi_WriteBytes(path, entries, sizeof(VekDmyPenEntry) * count);
}

int VekDev_IsRipMachine(int mid) { return mid == 8651 || mid == 8653 || (mid >= 8655 && mid <= 8667); }

int VekDev_IsDuplexMachine(int mid) { return mid == 222 || mid == 223 || mid == 8030 || mid == 8031; }

// Ids not listed get 1.0. None of the RIP ids (8651, 8653, 8655..8667) is in this list; 8652 and
// 8654 sit between them and get 2.0.
double VekDev_DefaultGamma(int mid) {
  switch (mid) {
    case 8607: case 8608:
      return 2.5;
    case 8611: case 8612: case 8620: case 8621: case 8652: case 8654:
      return 2.0;
    case 8619:
      return 1.5;
    default:
      return 1.0;
  }
}

int VekDev_ModelCode(int mid) {
  const int model = VekPrn_DmyPenLookup(mid);
  return DevInf_IsModelCode(model) ? model : 0;
}

// Class for machines whose output kind is 5. The listed ids give 4, 5 or 6, and any other id gives
// 2, so 300 gives 2.
static int ClassOfKind5(int mid) {
  switch (mid) {
    case 222: case 8029: case 8030: case 8031:
      return 4;
    case 223: case 8026: case 8032:
      return 5;
    case 225: case 8042: case 8043:
      return 6;
    default:
      return 2;
  }
}

int VekDev_OutputClass(int mid, int* out_class) {
  // Clearing first means that a definition that cannot be read leaves class 0 behind.
  if (out_class) *out_class = 0;
  VekDeviceDef def;
  if (!device_machine_read(mid, &def)) return 0;
  int output_class = 0;
  switch (VekDevDef_OutputKind(&def)) {
    case 4:
      output_class = 1;
      break;
    case 5:
      if (mid == 224) {  // final: the document machines' rule does not apply
        // Returning here means neither the kind-5 table nor the 12001..12003 override below can
        // change 224's class.
        if (out_class) *out_class = 8;
        return 1;
      }
      output_class = ClassOfKind5(mid);
      break;
    case 6:
      output_class = 3;
      break;
    default:
      output_class = 0;
      break;
  }
  // Applied after the switch, so it wins over any output kind: 12002 with kind 9 would otherwise
  // get 0.
  if (mid >= 12001 && mid <= 12003) output_class = 7;
  if (out_class) *out_class = output_class;
  return 1;
}
