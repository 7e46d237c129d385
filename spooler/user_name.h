// The logged-on user's name.
#pragma once

// The name (at most 126 characters from the system) cut to size - 1 bytes
// without splitting a double-byte character. 0; -9580 no output; -9581 the
// name cannot be had.
int VekSys_UserName(char* out, int size);
