// The fixed lists of the print-object control group: objects, feeds, the
// paper sizes and print scales a model offers.
#pragma once

struct PrnObjListItem {
  const char* text;
  int data;
};
struct PrnObjList {
  const PrnObjListItem* items = nullptr;
  int count = 0;
  // Paper code of the smallest paper the model takes when the paper is
  // fitted to the document (0x1nn A, 0x2nn B).
  int smallest = 262;
};

PrnObjList PrnObj_ObjectList();
// The name of an object id 0..9 ("その他" for one without a name).
const char* PrnObj_ObjectName(int object_id);
PrnObjList PrnObj_FeedList();
// Paper sizes (data: series x 65536 + number) of a model for a feed.
PrnObjList PrnObj_PaperList(int model, int feed);
// Print scales (data: 10000 + scale, + 65536 for the frame flag).
PrnObjList PrnObj_ScaleList(int model);
