// Jobs for a machine of another computer that pass through this spooler: on
// a computer whose net id is negative, a job whose remote flag is set is
// forwarded to its destination instead of printing here.
#pragma once

#include "platform/kernel/win_types.h"
#include "platform/user/user_types.h"
#include "toolframe/printsheet/sheet_job.h"

// The job (by its first record) is to be forwarded.
bool VekSpool_IsForwardedJob(const VekSheetRecord* first);
// Forwards the job with the ".PSH" path of its first drawing: true when the
// destination took it (its sources are gone). Otherwise the job stays
// whole, its remote flag cleared so it prints here, and the operator is
// told; nothing is lost.
bool VekSpool_ForwardJob(HWND dialog, VekSheetRecord* first);
// The list as restored at start-up: every job still marked for another
// computer (a kill came between its reception and its forward) is
// forwarded and leaves the list; one that cannot be forwarded stays, to
// print here. The head only while it awaits an instruction. True when a
// job left.
bool VekSpool_ForwardRestoredJobs(HWND dialog);

// Test seam: what sends a job (ThrowRemote); null restores it.
using VekSpoolForwarder = int (*)(HWND owner, VekSheetRecord* first, const char* psh_path);
void VekSpool_SetForwarder(VekSpoolForwarder forwarder);
