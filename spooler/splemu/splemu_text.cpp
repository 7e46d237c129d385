#include "spooler/splemu/splemu_text.h"

#include <cstdio>

#include "platform/print/winspool.h"

namespace {
constexpr const char* kPausedSuffix = " - 一時停止";
constexpr const char* kHeldSuffix = "<<ＶＥＫ印刷中>>";
constexpr DWORD kJobDeleting = 0x04;

void RemoveAll(std::string& text, const std::string& part) {
  // Both parts begin with a byte that is never the trail of a double-byte
  // character, so a plain search cannot match inside one.
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at)) text.erase(at, part.size());
}
}  // namespace

const char* SplEmu_JobStateText(DWORD status) {
  static const struct {
    DWORD bit;
    const char* text;
  } kOrder[] = {
      {JOB_STATUS_SPOOLING, "スプール中"}, {JOB_STATUS_PRINTING, "送信中"}, {JOB_STATUS_PAUSED, "一時停止"},
      {JOB_STATUS_OFFLINE, "ｵﾌﾗｲﾝ"},      {JOB_STATUS_PAPEROUT, "紙切れ"}, {JOB_STATUS_ERROR, "エラー"},
      {kJobDeleting, "削除中"},            {JOB_STATUS_PRINTED, "送信済"},
  };
  const char* text = "送信待ち";
  for (const auto& s : kOrder)
    if (status & s.bit) text = s.text;
  return text;
}

std::string SplEmu_PagesText(DWORD total, DWORD printed, bool printing) {
  long t = static_cast<long>(total & 0xFFFF);
  long d = static_cast<long>(printed & 0xFFFF);
  // The pages column shows the queue's total and printed counts added up,
  // and while the job prints, the printed pages out of that sum.
  long n = t + d;
  if (n <= 0) return {};
  char text[48];
  if (printing && d > 0)
    std::snprintf(text, sizeof text, "%ld / %ld", d < n ? d : n, n);
  else
    std::snprintf(text, sizeof text, "%ld", n);
  return text;
}

std::string SplEmu_TitleForState(const std::string& title, bool paused, bool held) {
  std::string text = title;
  RemoveAll(text, kPausedSuffix);
  RemoveAll(text, kHeldSuffix);
  if (paused) text += held ? kHeldSuffix : kPausedSuffix;
  return text;
}
