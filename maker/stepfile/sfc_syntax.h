// The syntax of SXF feature-comment files: an ISO 10303-21 exchange file
// whose features travel in comments "/*SXF ... SXF*/", each holding
// instances "#<id> = <name>(<parameters>)". What lies outside those comments
// (the header, entity instances of a ".P21") is not read.
//
// A parameter is a string in \'...\' or '...' (CP932, '' standing for one
// quote in the second form), a list in parentheses (quoted or bare) or a
// bare token. Line breaks inside a comment carry no meaning (writers wrap
// long polylines anywhere), so they are dropped before parsing.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// A file larger than this is refused before it is read: no drawing of a
// sheet of paper comes near it, and the reader holds the whole file.
inline constexpr size_t kSfcMaxFileBytes = 64u << 20;
// Parameters of one instance: the widest drawn feature has 13.
inline constexpr size_t kSfcMaxParams = 64;
inline constexpr size_t kSfcMaxNameBytes = 64;

struct SfcParam {
  std::string text;    // the value without its quotes; a list keeps its parentheses
  bool quoted = false;
};

struct SfcInstance {
  std::string name;    // folded to lower case
  std::vector<SfcParam> params;
  int line = 0;        // the line of the file where its comment starts
};

// Calls `visit` for every instance in file order; `visit` returns false to
// stop early. False with `error` set when the file is not a feature-comment
// file or a comment is malformed (nothing after the fault is visited).
bool Sfc_ForEachInstance(std::string_view bytes, const std::function<bool(const SfcInstance&)>& visit,
                         std::string* error);
