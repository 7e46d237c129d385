#include "driver/pmp/pmp_check.h"

#include "driver/pmp/pmp_reader.h"

PmpProblem Pmp_Check(std::string_view script, bool cancelled) {
  return Pmp_ReadBytes(script, nullptr, nullptr, cancelled).problem;
}
