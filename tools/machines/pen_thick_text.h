// The thickness text of a pen row, as the pen-test drawing's rows print it.
#pragma once

// Pens and pen-like holders (kinds 1..6) show their width in mm as "%4.2lf";
// every other holder kind the text its thickness table gives it ("-" for a
// kind without one). out: at least kVekPenTextSize (32) bytes.
void PenAttr_ThickText(int holder_kind, int value, char* out);
