/*
 * Shows a system-modal OK box with a stop icon and no owner window.
 */
#include "spooler/qdml/qdml_message.h"

#include "platform/user/msgbox.h"

void QdmlMsg_Stop(const char* text, const char* title) {
  MessageBoxA(0, text, title, MB_OK | MB_ICONSTOP | MB_SYSTEMMODAL);
}
