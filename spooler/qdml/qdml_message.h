// The boxes document conversion shows: no owner, "stop" icon, system-modal.
#pragma once

void QdmlMsg_Stop(const char* text, const char* title);
