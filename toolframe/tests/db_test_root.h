// A throw-away suite root and run directory for the drawing-database client
// tests (the stand-in manager's pipe lives in the run directory). A class of
// its own: test binaries of other folders include it beside their own
// TempRoot.
#pragma once

#include "toolframe/tests/scratch_root.h"

class DbTestRoot : public tftest::ScratchRoot {
 public:
  DbTestRoot() : ScratchRoot("vek-dbclient-test") {}
};
