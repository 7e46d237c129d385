// The real manager's request handler served in-process on the manager's
// pipe, in a throw-away root, for the suites of cut and pick: drawings are
// written directly and then worked on through the real client.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "maker/drawdb/drawing.h"
#include "maker/drawdb/records.h"
#include "outside/dbserve/dbsv_server.h"
#include "outside/dbserve/tests/dbsv_pipe_host.h"
#include "toolframe/tests/db_test_root.h"
#include "toolframe/tests/fake_dbman.h"

class ManagerInProcessTest : public ::testing::Test {
 protected:
  void SetUp() override { Start(); }
  void TearDown() override { Stop(); }
  void Start() {
    server_ = Dbsv_Create();
    host_ = DbsvServeInProcess(server_);
    ASSERT_TRUE(host_->ok());
  }
  // Ends the manager: every changed drawing is written.
  void Stop() {
    host_.reset();
    if (server_) Dbsv_Destroy(server_);
    server_ = nullptr;
  }
  std::string Path(const std::string& name) { return root_.dir() + "/" + name; }
  // A drawing file written directly: new-drawing defaults, frame A
  // (0,0)-(300,100), the records, and what `edit` changes.
  std::string Write(const std::string& name, const std::vector<DrawDbBytes>& records,
                    const std::function<void(DrawDbDrawing*)>& edit = {}) {
    DrawDbDrawing d;
    DrawDb_InitNewDefaults(&d);
    DrawDb_SetFrame(&d, 0, 0, 300, 100);
    for (const auto& r : records) DrawDb_Append(&d, r);
    if (edit) edit(&d);
    std::string path = Path(name), error;
    EXPECT_TRUE(DrawDb_Save(path, d, &error)) << error;
    return path;
  }
  std::vector<int16_t> CodesSince(size_t from) {
    std::vector<int16_t> codes = host_->codes();
    return std::vector<int16_t>(codes.begin() + static_cast<long>(from), codes.end());
  }

  DbTestRoot root_;
  DbsvServer* server_ = nullptr;
  std::unique_ptr<FakeDbMan> host_;
};

// A line record (kind 2, layer 1, coordinate system 1, no attribute).
inline DrawDbBytes ManagerTest_Line(double x1, double y1, double x2, double y2) {
  return DrawDbRecordBuilder(2, 1, 1, 0).F64(x1).F64(y1).F64(x2).F64(y2).Bytes();
}
