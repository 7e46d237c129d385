// One-slot and named subclasses. Each block holds two procedures and lives
// behind a window property in this process.
#include "spooler/wndhelp/subclass.h"

#include <atomic>

#include "platform/user/message.h"
#include "platform/user/window.h"

namespace {

struct SlotBlock {
  WNDPROC previous;
  std::atomic<WNDPROC> hook;  // null: the dispatcher only passes messages on
};

struct NamedBlock {
  WNDPROC previous;
  WNDPROC procedure;
};

SlotBlock* SlotOf(HWND window) { return reinterpret_cast<SlotBlock*>(GetPropA(window, kVekWndSubclassProp)); }

WNDPROC ProcedureOf(HWND window) { return reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, GWLP_WNDPROC)); }

void SetProcedure(HWND window, WNDPROC procedure) {
  SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure));
}

LRESULT Dispatch(HWND window, UINT message, WPARAM wp, LPARAM lp) {
  SlotBlock* block = SlotOf(window);
  if (!block) return 0;
  // Taken before the hook runs: a hook may remove its own subclass.
  WNDPROC previous = block->previous;
  if (WNDPROC hook = block->hook.load()) {
    if (LRESULT answer = hook(window, message, wp, lp)) return answer;
  }
  LRESULT answer = CallWindowProcA(previous, window, message, wp, lp);
  if (message == WM_NCDESTROY) {
    // The window is gone: nothing will remove the subclass any more.
    if (SlotBlock* still = SlotOf(window)) {
      RemovePropA(window, kVekWndSubclassProp);
      delete still;
    }
  }
  return answer;
}

}  // namespace

int VekWnd_SetSubclass(HWND window, WNDPROC hook) {
  if (SlotBlock* old = SlotOf(window)) {
    if (ProcedureOf(window) != Dispatch) {
      // Someone subclassed the window over the dispatcher and calls it as
      // their previous procedure: putting ours back would cut them off, so
      // the dispatcher stays in the chain with the new hook (or none).
      old->hook.store(hook);
      return 0;
    }
    SetProcedure(window, old->previous);
    RemovePropA(window, kVekWndSubclassProp);
    delete old;
  }
  if (!hook) return 0;
  WNDPROC present = ProcedureOf(window);
  if (!present) return -9533;
  auto* block = new SlotBlock{present, {hook}};
  if (!SetPropA(window, kVekWndSubclassProp, reinterpret_cast<uintptr_t>(block))) {
    delete block;
    return -9533;
  }
  SetProcedure(window, Dispatch);
  return 0;
}

int VekWnd_PushSubclass(HWND window, WNDPROC procedure, const char* name) {
  if (!name || !*name || !procedure) return -9534;
  if (GetPropA(window, name)) return -9535;
  WNDPROC present = ProcedureOf(window);
  if (!present) return -9536;
  auto* block = new NamedBlock{present, procedure};
  if (!SetPropA(window, name, reinterpret_cast<uintptr_t>(block))) {
    delete block;
    return -9536;
  }
  SetProcedure(window, procedure);
  return 0;
}

LRESULT VekWnd_CallPrevious(const char* name, HWND window, UINT message, WPARAM wp, LPARAM lp) {
  if (!name) return 0;
  auto* block = reinterpret_cast<NamedBlock*>(GetPropA(window, name));
  if (!block) return 0;
  if (message == kVekWndChainMessage && wp == reinterpret_cast<WPARAM>(block->previous)) {
    // The procedure below this one is being removed: link past it.
    block->previous = reinterpret_cast<WNDPROC>(lp);
    return 1;
  }
  return CallWindowProcA(block->previous, window, message, wp, lp);
}

int VekWnd_PopSubclass(HWND window, const char* name) {
  if (!name) return 0;
  auto* block = reinterpret_cast<NamedBlock*>(GetPropA(window, name));
  if (!block) return 0;
  LRESULT relinked = SendMessageA(window, kVekWndChainMessage, reinterpret_cast<WPARAM>(block->procedure),
                                  reinterpret_cast<LPARAM>(block->previous));
  if (!relinked) {
    // Nobody above held it as their previous procedure: it must be the
    // window's own. If not, a procedure above takes no part in the chain
    // and still calls it; it stays.
    if (ProcedureOf(window) != block->procedure) return -1;
    SetProcedure(window, block->previous);
  }
  RemovePropA(window, name);
  delete block;
  return 0;
}
