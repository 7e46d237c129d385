// Reading DEVINFO.INI, the capability table behind the DevInf_ answers.
#pragma once

#include <string>
#include <vector>

namespace devinfo {

// The table's path in the product folder; empty without a root.
std::string TablePath();
// 1 when the table has a section for mid.
int HasRow(int mid);
// The key's value in the machine's row; empty when missing.
std::string Value(int mid, const char* key);
// The value as an integer (leading sign and digits); 0 when missing.
int IntValue(int mid, const char* key);

// The machine ids of the table's numeric sections, in file order.
std::vector<int> Rows();

}  // namespace devinfo
