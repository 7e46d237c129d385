// Length-prefixed texts (one length byte, then the characters) of the older
// version-200 print sheets, turned into zero-terminated texts and back in
// place. Both work inside one fixed field of `capacity` bytes: the length is
// cut to capacity - 1 on a character boundary (never a lone lead byte), and
// no byte outside the field is read or written. A length byte read from a
// file is therefore harmless however large it is.
#pragma once

#include <cstddef>

// Length-prefixed to zero-terminated: L = field[0] (cut as above); the L
// bytes behind it move down by one and a zero is stored at position L.
// Returns the text length L; nothing happens (0) for a null field or a
// capacity of 0.
int PStr_ToCStr(char* field, size_t capacity);

// Zero-terminated to length-prefixed: L = the text's length within the field
// (a field without a zero counts as full), cut to capacity - 1 and to 255 on
// a character boundary; the text becomes one length byte L followed by its
// first L bytes. Bytes of the field behind L + 1 stay as they are. Returns
// L + 1, the bytes written; 0 for a null field or a capacity of 0.
int PStr_FromCStr(char* field, size_t capacity);
