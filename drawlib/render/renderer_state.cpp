/*
 * Holds the one process-wide MonRenderer, made on first use by MonState.
 */
#include "drawlib/render/renderer_state.h"

MonRenderer& MonState() {
  static MonRenderer state;
  return state;
}
