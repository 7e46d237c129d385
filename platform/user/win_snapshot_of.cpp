// Snapshots of windows of other processes: the pixels live only in the
// owning process (its retained surface and its controls' state), so the
// owner paints and writes the picture, asked by a layer message.
#include <string>

#include "platform/kernel/errors.h"
#include "platform/user/message.h"
#include "platform/user/paint.h"
#include "platform/user/user_internal.h"
#include "platform/user/win_core.h"
#include "platform/user/window.h"

UiSnapshotResult Ui_SnapshotOf(HWND hwnd, const std::string& pngPath, unsigned timeoutMs) {
  user::WindowOwner owner = user::OwnerOf(hwnd);
  if (!owner.alive) return UiSnapshotResult::kNoWindow;
  if (pngPath.empty() || pngPath.find('\0') != std::string::npos) return UiSnapshotResult::kFailed;
  auto gone = [hwnd] { return !IsWindow(hwnd); };
  if (owner.local) {
    if (Ui_Snapshot(hwnd, pngPath)) return UiSnapshotResult::kWritten;
    return gone() ? UiSnapshotResult::kNoWindow : UiSnapshotResult::kFailed;
  }
  ULONG_PTR answer = 0;
  SetLastError(0);
  if (!SendMessageTimeoutA(hwnd, win::kLayerSnapshot, pngPath.size(), reinterpret_cast<LPARAM>(pngPath.data()),
                           SMTO_NORMAL, timeoutMs, &answer)) {
    if (GetLastError() == ERROR_TIMEOUT && !gone()) return UiSnapshotResult::kTimeout;
    return UiSnapshotResult::kNoWindow;
  }
  if (answer == 1) return UiSnapshotResult::kWritten;
  // A window destroyed while the message travelled is answered 0 as well.
  return gone() ? UiSnapshotResult::kNoWindow : UiSnapshotResult::kFailed;
}
