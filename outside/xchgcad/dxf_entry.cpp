/*
 * Reads one named entry from DXF bytes: tags are read, the document is built, the name is looked
 * up among the root dictionary's keys, its handle is resolved to an XRECORD, and the joined bytes
 * are checked against the record's own count, the 1 MiB cap and, for print-condition names, 2048
 * bytes. Each failing stage returns its own code with a reason; data is written only on success.
 */
#include "outside/xchgcad/dxf_entry.h"

#include "outside/xchgcad/dxf_convert.h"
#include "outside/xchgcad/dxf_doc.h"

int Dxf_ReadEntry(const std::string& bytes, const std::string& name, std::string* data, std::string* error) {
  DxfDocument doc;
  switch (Dxf_ReadTags(bytes, &doc.tags, error)) {
    case DxfReadResult::kOk: break;
    // DWG bytes count as foreign; every other read failure counts as malformed.
    case DxfReadResult::kDwg: return kDxfForeign;
    default: return kDxfMalformed;
  }
  if (!Dxf_BuildDocument(&doc, error)) return kDxfMalformed;
  if (!doc.has_objects || doc.root_dictionary.empty()) {
    *error = "the file has no objects section (R12 files hold no entries)";
    return kDxfNothing;
  }
  auto root = doc.dictionaries.find(doc.root_dictionary);
  if (root == doc.dictionaries.end()) {
    *error = "the first object is no dictionary";
    return kDxfNothing;
  }
  auto key = root->second.find(name);
  if (key == root->second.end()) {
    *error = "no entry " + name;
    return kDxfNothing;
  }
  auto x = doc.xrecords.find(key->second);
  if (x == doc.xrecords.end()) {
    *error = "entry " + name + " names no XRECORD";
    return kDxfNothing;
  }
  const DxfXrecord& r = x->second;
  // A record without group 90 keeps byte_count at -1, so it fails here as a mismatch does.
  if (r.byte_count < 0 || static_cast<uint64_t>(r.byte_count) != r.data.size()) {
    *error = "entry " + name + " holds " + std::to_string(r.data.size()) + " bytes but says " +
             std::to_string(r.byte_count);
    return kDxfWrongSize;
  }
  if (r.data.size() > kDxfMaxEntryBytes) {
    *error = "entry " + name + " is larger than 1 MiB";
    return kDxfWrongSize;
  }
  // rfind at position 0 is a prefix test, so QUZVEK_TPRN names skip this size check.
  if (name.rfind("QUZVEK_PRN", 0) == 0 && r.data.size() != kDxfPrintEntryBytes) {
    *error = "entry " + name + " holds " + std::to_string(r.data.size()) + " bytes; a print condition is 2048";
    return kDxfWrongSize;
  }
  *data = r.data;
  return kDxfDone;
}
