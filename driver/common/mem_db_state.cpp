/*
 * Holds the process's single MemDb, made on its first call.
 */
#include "driver/common/mem_db_state.h"

MemDb& MemDb_State() {
  static MemDb db;
  return db;
}
