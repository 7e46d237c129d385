// fontconfig's end at the process's exit, once per process (internal).
#pragma once

namespace gdi {

// Called by a copy of the graphics layer when it starts fontconfig: the
// first copy in the process to call it has fontconfig ended (FcFini) at the
// process's exit; later calls, in this copy or another, do nothing.
void EndFontconfigAtExit();

}  // namespace gdi
