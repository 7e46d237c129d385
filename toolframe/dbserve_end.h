// Ending the drawing-database manager a front end's job started, once the
// job is done, without taking it from anyone else: the manager is known by
// the process serving its pipe, asked over that very connection, and ends
// only when no other program uses it; it writes its drawings as it ends.
#pragma once

#include <cstdint>

#include "platform/kernel/win_types.h"

// The process serving the manager's pipe, 0 when none does (or none takes
// the connection within two seconds: a manager that stopped answering is as
// good as gone).
int32_t DbServe_ServingPid();

enum class DbServeEnd {
  NoManager,  // nothing serves the pipe
  Spared,     // the manager serving is `spare` (it served before the job)
  InUse,      // another program uses it (or it did not agree, or is busy
              // with another's request beyond the wait): it stays
  Ended,      // it wrote its drawings and ended
  Unsaved,    // it ended, but a drawing could not be written
  Killed,     // it agreed, wrote its drawings, but did not end in time
};

// Asks the manager serving now to end unless it is `spare` or in use; one
// that agreed is waited for up to `grace_ms` and killed only after that.
// Its answer too is waited for up to `grace_ms`.
DbServeEnd DbServe_EndUnused(int32_t spare, DWORD grace_ms);
// A word for the trace.
const char* DbServe_EndText(DbServeEnd end);
