// Which drawing-database manager serves: the division tools, their cutting
// program and the cut and pick keep drawings open in one manager process,
// and a manager started anew after that one ended knows none of them.
// Comparing the serving process with the one a run began with tells a lost
// manager from a failure of its own, so the operator can be told which.
#pragma once

#include <cstdint>

// The process serving the manager's pipe, 0 when none does (or none takes
// the connection within two seconds: a manager that stopped answering is as
// good as gone).
int32_t DbManager_Pid();
// Whether the manager of pid `began` no longer serves (always false for 0).
bool DbManager_Lost(int32_t began);
// The line a tool's box adds below its own text when the failure came from
// a manager that ended.
inline constexpr const char kDbManagerEndedLine[] = "\n図面データベースの管理プログラムが終了しました。";
