// Highlighting many elements of the monitor drawing at once: the numbers
// are gathered and applied in batches of 100 through the display list's
// colour override (as MDB_HiliteElement applies one). On any other drawing
// a batch is dropped.
#pragma once

#include <cstdint>

#include "toolframe/dbcal.h"

constexpr int kHiliteBatchSize = 100;

// Empties the batch; mode 1 highlights (-1), 0 takes it back (0).
void MDB_HiliteBatchBegin(const DBCB* dbcb, int mode);
// Stores the number; the 100th applies the batch.
void MDB_HiliteBatchAdd(const DBCB* dbcb, int32_t element);
// Applies what is stored.
void MDB_HiliteBatchEnd(const DBCB* dbcb);
// Applies the batch on the monitor drawing, and empties it in every case.
void MDB_HiliteBatchFlush(const DBCB* dbcb);

// The same for the monitor view's callers.
void Mon_HiliteBegin(const DBCB* dbcb, int mode);
void Mon_HiliteAdd(const DBCB* dbcb, int32_t element);
void Mon_HiliteEnd(const DBCB* dbcb);
