// Bounding boxes of element nodes: made by the renderer's hook the first
// time a walk asks, kept until the node, an attribute or the hook changes.
// A node whose box is unknown (no hook, or the hook cannot tell) is never
// skipped: a box may only ever save work, never lose a drawn element.
#include "toolframe/displaylist/display_list.h"

namespace {
constexpr uint8_t kBoxUnknown = 0;
constexpr uint8_t kBoxKnown = 1;
}  // namespace

void DisplayList::SetBoxHook(DlBoxHook hook, void* context) {
  box_hook_ = hook;
  box_context_ = context;
  InvalidateBoxes();
}

int DisplayList::Box(const DlNode& node, DlBox* box) const {
  if (node.box_stamp_ != box_stamp_) {
    DlBox made;
    node.box_state_ = box_hook_ && box_hook_(node, &made, box_context_) ? kBoxKnown : kBoxUnknown;
    node.box_ = made;
    node.box_stamp_ = box_stamp_;
  }
  if (node.box_state_ != kBoxKnown) return 0;
  if (box) *box = node.box_;
  return 1;
}

bool DisplayList::Meets(const DlNode& node, const DlBox& window) const {
  DlBox box;
  return !Box(node, &box) || box.Meets(window);
}

void DisplayList::InvalidateBox(int32_t element) {
  if (DlNode* node = MutableNode(element)) node->box_stamp_ = 0;
}

void DisplayList::InvalidateBoxes() {
  if (++box_stamp_ != 0) return;
  // The stamp wrapped: no old stamp may match the new one by chance.
  for (DlNode& node : nodes_) node.box_stamp_ = 0;
  box_stamp_ = 1;
}
