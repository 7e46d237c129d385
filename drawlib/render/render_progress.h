// The renderer's progress hook, apart from its calls, so the renderer's state
// can hold one without including the renderer it serves.
#pragma once

#include <cstdint>
#include <functional>

// Progress of the loads and renderings, for a progress line: a stage
// ("loading", then per pass "filling", "images", "drawing") with elements
// done out of a total, every few thousand elements and at each stage's end.
// Empty: no reports.
using MonDrawProgress = std::function<void(const char* stage, uint64_t done, uint64_t total)>;
