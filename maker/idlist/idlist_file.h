// The id-list file: the element numbers of a drawing in pen groups, written
// by the pen sorts and read group by group by the plot driver and the pen
// tools. Format in README.md.
#pragma once

#include <cstdint>
#include <vector>

constexpr char kIdlMagic[8] = {'V', 'E', 'K', 'I', 'D', 'L', '1', '\0'};
constexpr int kIdlGroups = 50;
// A file naming more groups than this is not ours.
constexpr uint32_t kIdlMaxGroups = 1024;

// Writes groups[0..n-1] (group 1 first). 0, or -1 when the file cannot be
// written whole (a partial file is removed).
int Idl_WriteFile(const char* path, const std::vector<std::vector<int32_t>>& groups);

struct IdList;

// The list of a file, checked whole (magic, group count, sizes, element
// numbers of 1 and up); null (0) when it cannot be read or is malformed.
IdList* idlist_read_start(const char* path);
// Selects group n (1-based) for idlist_read and gives its count; 0 for a
// group the file does not have (nothing selected) or a null list.
int idlist_read_count(IdList* list, int group);
// The next element number of the selected group: 1, or 0 past its end.
int idlist_read(IdList* list, int32_t* number);
// Frees the list; 0, -1 for none.
int idlist_read_end(IdList* list);
