// A value a test chooses for one of the kernel's facts about the computer,
// put in place for the object's life and the previous one restored after
// (0 in the slot means "the real figure").
#pragma once

#include <atomic>

template <class T>
class Kernel_ScopedFact {
 public:
  Kernel_ScopedFact(std::atomic<T>& slot, T value) : slot_(slot), previous_(slot.exchange(value)) {}
  ~Kernel_ScopedFact() { slot_.store(previous_); }
  Kernel_ScopedFact(const Kernel_ScopedFact&) = delete;
  Kernel_ScopedFact& operator=(const Kernel_ScopedFact&) = delete;

 private:
  std::atomic<T>& slot_;
  T previous_;
};
