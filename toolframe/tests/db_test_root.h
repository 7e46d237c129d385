// The drawing-database client tests use the common throw-away root: the
// stand-in manager's pipe lives in its run directory.
#pragma once

#include "toolframe/tests/temp_root.h"

using DbTestRoot = TempRoot;
