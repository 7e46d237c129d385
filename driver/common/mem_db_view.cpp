// The memory drawing database's elements as the renderer's drawers see them.
#include "driver/common/mem_db_state.h"

const ElementSource& MemDb_Source() {
  static ListElementSource source([]() -> const DisplayList* { return MemDb_State().list.get(); },
                                  &MemDb_State().lists);
  return source;
}

void DraftRast_MemDBView(const DlNode& node, MemDbElement* out) {
  const MemDb& db = MemDb_State();
  Render_NodeView(node, db.list.get(), &MemDb_Source(), db.lists.dashes, db.lists.ext, out);
}
