#include "spooler/printobj/print_object.h"
#include "outside/progs/progs.h"

void Progs_PrintStdInputs(int mid, FILE* out) {
  for (int object = kVekStdObjectFirst; object <= kVekStdObjectLast; ++object) {
    VekStdInput in;
    if (!VekR3Ctl_Object_GetStanderdInput(object, mid, &in)) continue;
    std::fprintf(out, "OBJECT %d MODEL %d", object, VekStdInput_Model(&in));
    for (int f = 0; f < kStdFieldCount; ++f) {
      VekStdField field = static_cast<VekStdField>(f);
      if (VekStdInput_Offset(VekStdInput_Model(&in), field, nullptr) < 0) continue;
      std::fprintf(out, " %s=%d", VekStdInput_Key(field), VekStdInput_Get(&in, field));
    }
    std::fprintf(out, "\n");
  }
}
