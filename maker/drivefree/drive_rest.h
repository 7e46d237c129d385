// Stand-in for the maker's free-space library Q2SAPCAL: how much room the
// spool drive of a computer of the network has left.
#pragma once

// Mode -1, the computer's network index, an item count (24): 0 with *out_total
// and *out_free in megabytes and *out_third 0. For index 0 or this computer's
// own net id the answer is the user's free space of the suite root's spool
// folder; no exported pipe asks another computer, so any other index answers
// 2147483647 (its receiver refuses a full disk itself). Nonzero when the
// folder cannot be measured (outs 0).
int VekApCal_DriveRest_Rep(int mode, int index, int items, long* out_total, long* out_free, long* out_third);

// Tests: the free megabytes answered for an index (negative: measure again).
void VekApCal_SetDriveRestForTests(int index, long free_megabytes);
