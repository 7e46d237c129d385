// Taking a print condition made for one machine over for another: the
// document front end prints a drawing's built-in condition of a raster
// device on its own session machine. Between machines of one device class
// only the machine id changes; between two raster devices the settings the
// target cannot follow become its defaults, and the pens are converted one
// by one into pens the target has, merged when they are more than the pen
// scheme holds.
#pragma once

#include "base/devdef/device_def.h"
#include "toolframe/printsheet/print_condition.h"

// Always 1. The caller sets the machine id, sheet kind and job fields
// afterwards. The line " 使用ﾍﾟﾝ[B] 作成ﾍﾟﾝ[j] Maxﾍﾟﾝ[F]" goes to the
// standard output when pens are converted.
int PrnCond_TransferToMachine(int target_machine_id, VekPrintCondition* condition);

// One pen row converted for the target (widths of dot holders from each
// machine's dot size); `defaults` is the target's default condition.
void PrnCond_ConvertPen(const VekDeviceDef& source, const VekDeviceDef& target, const VekPrnPenBlock& defaults,
                        VekPenAttrRow* row);
// The three colour bytes of a colour code 1..15; 255, 255, 255 otherwise.
void PrnCond_ColourValue(int code, unsigned char rgb[3]);
