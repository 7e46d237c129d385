// A throw-away suite root for the toolframe tests (see scratch_root.h).
#pragma once

#include "toolframe/tests/scratch_root.h"

class TempRoot : public tftest::ScratchRoot {
 public:
  TempRoot() : ScratchRoot("vek-util-test") {}
};
