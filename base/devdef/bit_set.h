// Bit sets of device records and sheets: bit n is bit n % 8 (from the low
// end) of byte n / 8.
#pragma once

// The bit of n; 0 when n (taken as unsigned 16 bits, so negative numbers
// count as large) is below minimum or n / 8 is not below length.
int BitSet_Test(int n, const unsigned char* bytes, int length, int minimum);
