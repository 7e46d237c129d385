/*
 * COM start and end calls that do nothing; CoInitialize returns 0.
 */
#include "platform/kernel/com.h"

LONG CoInitialize(void*) { return 0; }
void CoUninitialize() {}
