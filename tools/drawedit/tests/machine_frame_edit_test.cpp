// The machine-frame drawing edit: drawn through the manager, or 0 when the
// drawing cannot be opened.
#include "tools/drawedit/machine_frame_edit.h"

#include <gtest/gtest.h>

#include <cstring>

#include "toolframe/tests/db_test_root.h"
#include "toolframe/tests/fake_dbman.h"

TEST(MachineFrameDraftEdit, DrawsThroughTheManagerOrGivesZero) {
  DbTestRoot root;
  VekPrintCondition sheet;
  std::memset(&sheet, 0, sizeof sheet);
  VekPaper_SetSeries(&sheet.paper, 2, 2, 3);
  std::memset(sheet.name, 'N', sizeof sheet.name);  // no terminator in the field
  const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  std::memcpy(sheet.transform, identity, sizeof identity);
  DbServe_SetStartWait(-1, 0);
  EXPECT_EQ(MachineFrameDraftEdit("C:\\NONE.M01", 400, 280, &sheet), 0);  // no manager
  FakeDbMan fake;
  ASSERT_TRUE(fake.ok());
  EXPECT_EQ(MachineFrameDraftEdit("C:\\FRAME.M01", 400, 280, &sheet), 1);
  EXPECT_GT(fake.requests().size(), 4u);
  EXPECT_EQ(MachineFrameDraftEdit(nullptr, 400, 280, &sheet), 0);
}
