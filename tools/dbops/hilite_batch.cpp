/*
 * Collects element numbers in one shared batch and passes them to the display's set_prm_clr in
 * groups. Begin sets the mode and empties the batch, Add flushes whenever the batch fills, and End
 * flushes what remains. The Mon_ functions forward to the same batch.
 */
#include "tools/dbops/hilite_batch.h"

#include "toolframe/db_display.h"

namespace {

struct Batch {
  int mode = 0;
  int count = 0;
  int32_t elements[kHiliteBatchSize] = {};
};
Batch g_batch;  // the tool's window thread only

}  // namespace

void MDB_HiliteBatchBegin(const DBCB*, int mode) {
  g_batch.mode = mode;
  g_batch.count = 0;
}

void MDB_HiliteBatchAdd(const DBCB* dbcb, int32_t element) {
  g_batch.elements[g_batch.count++] = element;
  // Flushing when the batch is full keeps count below kHiliteBatchSize before the next add writes
  // into the array.
  if (g_batch.count >= kHiliteBatchSize) MDB_HiliteBatchFlush(dbcb);
}

void MDB_HiliteBatchEnd(const DBCB* dbcb) { MDB_HiliteBatchFlush(dbcb); }

void MDB_HiliteBatchFlush(const DBCB* dbcb) {
  const DbDisplayOps* ops = DbDisplay_Ops();
  if (dbcb && DB_IsMonitorDb(dbcb) && ops && ops->set_prm_clr) {
    // A nonzero mode sends -1 and mode 0 sends 0. For a database that is not the monitor's,
    // nothing is sent, but the batch is still emptied.
    for (int i = 0; i < g_batch.count; ++i) ops->set_prm_clr(g_batch.elements[i], g_batch.mode ? -1 : 0);
  }
  g_batch.count = 0;
}

void Mon_HiliteBegin(const DBCB* dbcb, int mode) { MDB_HiliteBatchBegin(dbcb, mode); }
void Mon_HiliteAdd(const DBCB* dbcb, int32_t element) { MDB_HiliteBatchAdd(dbcb, element); }
void Mon_HiliteEnd(const DBCB* dbcb) { MDB_HiliteBatchEnd(dbcb); }
