// One display-list node as the drawers see it, for every list that holds a
// drawing's elements (the monitor's, the plot driver's memory database): its
// record, its attribute nodes, its dash pattern and its extended values.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "drawlib/render/prim_sink.h"
#include "toolframe/displaylist/display_list.h"

struct NodeElement {
  ElementView view;
  RenderAttr attr, second;  // the element's attribute; a face's or arrow's second one
};

// An attribute node's registration values as the drawers read them.
RenderAttr Render_AttrOf(const DlAttr& a);

// Fills `out` for `node`; attributes are looked up in `list` (none without a
// list), the dash pattern and extended values by element number.
void Render_NodeView(const DlNode& node, const DisplayList* list, const ElementSource* source,
                     const std::unordered_map<int32_t, RenderDash>& dashes,
                     const std::unordered_map<int32_t, RenderSymbExt>& ext, NodeElement* out);
