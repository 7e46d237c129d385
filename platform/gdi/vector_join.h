// Joining the sub-pages of a cairo PDF into whole pages (internal to the
// layer). The vector backend flushes a long page's recording every so many
// operations as a page of its own; this puts each run of such sub-pages
// back on one page, each drawn in order as a form XObject, so the file has
// the pages, sizes and text the document was drawn with.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace gdi {

// `in` is the whole PDF as cairo wrote it (seekable, read from its start);
// subPages[i] is how many of its pages make up page i of the document. The
// joined file goes to `out` in pieces; false from `out` stops the join.
// False when the file cannot be read, its page count is not the sum of
// subPages, or the output failed; `error` then says why.
bool JoinPdfSubPages(FILE* in, const std::vector<int>& subPages,
                     const std::function<bool(const unsigned char*, size_t)>& out, std::string* error);

}  // namespace gdi
