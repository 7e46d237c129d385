/*
 * Checks a script by running the page script reader over its bytes and keeping only its problem
 * and warnings.
 */
#include "driver/pmp/pmp_check.h"

#include "driver/pmp/pmp_reader.h"

PmpProblem Pmp_Check(std::string_view script, bool cancelled, std::vector<PmpProblem>* warnings) {
  PmpReadOutcome outcome = Pmp_ReadBytes(script, nullptr, nullptr, cancelled);
  if (warnings) *warnings = std::move(outcome.warnings);
  return outcome.problem;
}
