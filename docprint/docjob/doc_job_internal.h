// Shared inside the job engine: the engine start and its test seam.
#pragma once

#include <string>
#include <vector>

// Runs an engine of the program folder with its arguments, waiting: the
// spawn result (-1 when it could not start).
long long DocJob_Spawn(const char* program, const std::vector<std::string>& args);

// Tests: engine starts go to `spawn` instead (null restores the programs).
using DocJobSpawnFn = long long (*)(const char* program, const std::vector<std::string>& args);
void DocJob_SetSpawnForTests(DocJobSpawnFn spawn);

// Box texts more than one step shows.
inline constexpr const char* kDocJobNoRecordText = "印刷情報が取れません。このドキュメントは印刷できません。";
inline constexpr const char* kDocJobNoDriverText = "印刷ドライバの呼び出しに失敗しました。\nこのドキュメントは印刷できません。";
