/*
 * Lists the standard inputs for each object number from kVekStdObjectFirst to kVekStdObjectLast.
 * An object whose input cannot be read is left out, so the text may have fewer lines than objects.
 */
#include "spooler/printobj/print_object.h"
#include "outside/progs/progs.h"

std::string Progs_StdInputsText(int mid) {
  std::string text;
  for (int object = kVekStdObjectFirst; object <= kVekStdObjectLast; ++object) {
    VekStdInput in;
    if (!VekR3Ctl_Object_GetStanderdInput(object, mid, &in)) continue;
    text += "OBJECT " + std::to_string(object) + " MODEL " + std::to_string(VekStdInput_Model(&in));
    for (int f = 0; f < kStdFieldCount; ++f) {
      VekStdField field = static_cast<VekStdField>(f);
      // A negative offset means the object's model has no such field, so only the fields that
      // model holds are listed.
      if (VekStdInput_Offset(VekStdInput_Model(&in), field, nullptr) < 0) continue;
      text += std::string(" ") + VekStdInput_Key(field) + "=" + std::to_string(VekStdInput_Get(&in, field));
    }
    text += "\n";
  }
  return text;
}

void Progs_PrintStdInputs(int mid, FILE* out) { std::fputs(Progs_StdInputsText(mid).c_str(), out); }
