/*
 * Keeps the panel's nine function rows in a static array with one row per button of kButtons, set
 * up on first use. VekExPrn_AddFunction overwrites the row whose button matches, and
 * VekExPrn_FindFunction returns that row, or null for a button not in the table.
 */
#include "exprn/app/function_table.h"

#include <array>

#include "exprn/app/exprn_app.h"

namespace {

std::array<VekExPrnFunction, kExPrnFunctionCount>& Rows() {
  static std::array<VekExPrnFunction, kExPrnFunctionCount> rows;
  static bool made = false;
  if (!made) {
    // made is set before clearing because VekExPrn_ClearFunctions calls Rows itself. The inner
    // call sees made and returns the array instead of recursing.
    made = true;
    VekExPrn_ClearFunctions();
  }
  return rows;
}

constexpr int kButtons[kExPrnFunctionCount] = {
    kExPrnButtonLongSheet, kExPrnButtonJoinMarks, kExPrnButtonPick,    kExPrnButtonCut,      kExPrnButtonLine,
    kExPrnButtonText,      kExPrnButtonCoordPlot, kExPrnButtonStylus, kExPrnButtonDrawTest,
};

// A linear search over the nine rows. The first row with the button wins, and the result is null
// when none matches.
VekExPrnFunction* RowOf(int button) {
  for (VekExPrnFunction& row : Rows())
    if (row.button == button) return &row;
  return nullptr;
}

}  // namespace

void VekExPrn_ClearFunctions() {
  auto& rows = Rows();
  for (int i = 0; i < kExPrnFunctionCount; ++i) {
    rows[size_t(i)] = VekExPrnFunction();
    rows[size_t(i)].button = kButtons[i];
  }
}

int VekExPrn_AddFunction(const VekExPrnFunction& row) {
  VekExPrnFunction* slot = RowOf(row.button);
  if (!slot) return 0;
  *slot = row;
  return 1;
}

const VekExPrnFunction* VekExPrn_FindFunction(int button) { return RowOf(button); }
