// Through libqpdf, which reads objects as they are asked for and streams
// what it writes: memory follows one sub-page's content, not the document.
#include "platform/gdi/vector_join.h"

#include <qpdf/Pl_Function.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>
#include <numeric>
#include <stdexcept>

namespace gdi {

namespace {

struct OutputFailed : std::runtime_error {
  OutputFailed() : std::runtime_error("the output refused the joined PDF") {}
};

// A form XObject drawing the page. cairo writes a page's drawing as one
// stream: that stream becomes the form as it stands, its compressed data
// copied, not inflated and deflated again (which doubled a large sheet's
// time). Pages of other shapes are copied through libqpdf's own form. No
// group of its own either way: a sub-page draws straight onto the page, so
// a multiply or lighten blit still meets what earlier sub-pages drew.
QPDFObjectHandle SubPageForm(QPDFPageObjectHelper& page) {
  QPDFObjectHandle contents = page.getObjectHandle().getKey("/Contents");
  if (!contents.isStream()) {
    QPDFObjectHandle form = page.getFormXObjectForPage(false);
    form.getDict().removeKey("/Group");
    return form;
  }
  QPDFObjectHandle dict = contents.getDict();
  dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
  dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
  dict.replaceKey("/BBox", page.getMediaBox().shallowCopy());
  dict.replaceKey("/Resources", page.getAttribute("/Resources", false).shallowCopy());
  return contents;
}

// A new page in place of the n pages from `first` draws them in order; the
// n pages go. libqpdf's forms read their pages' contents when written, so
// those pages keep theirs and the new page is a copy of the first one's
// dictionary (size, boxes, group) with contents of its own.
void JoinRun(QPDF& pdf, QPDFPageDocumentHelper& doc, std::vector<QPDFPageObjectHelper>& pages, size_t first,
             int n) {
  QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
  std::string content;
  for (int i = 0; i < n; ++i) {
    QPDFObjectHandle form = SubPageForm(pages[first + i]);
    const std::string name = "/VekPart" + std::to_string(i);
    xobjects.replaceKey(name, form.isIndirect() ? form : pdf.makeIndirectObject(form));
    content += "q " + name + " Do Q\n";
  }
  QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
  resources.replaceKey("/XObject", xobjects);
  QPDFPageObjectHelper joined = pages[first].shallowCopyPage();
  joined.getObjectHandle().replaceKey("/Resources", resources);
  joined.getObjectHandle().replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, content));
  doc.addPageAt(joined, true, pages[first]);
  for (int i = 0; i < n; ++i) doc.removePage(pages[first + i]);
}

}  // namespace

bool JoinPdfSubPages(FILE* in, const std::vector<int>& subPages,
                     const std::function<bool(const unsigned char*, size_t)>& out, std::string* error) {
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processFile("the page parts", in, false);
    QPDFPageDocumentHelper doc(pdf);
    std::vector<QPDFPageObjectHelper> pages = doc.getAllPages();
    const long long expected = std::accumulate(subPages.begin(), subPages.end(), 0LL);
    if (static_cast<long long>(pages.size()) != expected || expected == 0)
      throw std::runtime_error("cairo wrote " + std::to_string(pages.size()) + " page parts, " +
                               std::to_string(expected) + " were drawn");
    size_t first = 0;
    for (int n : subPages) {
      if (n < 1) throw std::runtime_error("a page without parts");
      if (n > 1) JoinRun(pdf, doc, pages, first, n);
      first += static_cast<size_t>(n);
    }
    Pl_Function sink("vector output", nullptr, [&out](unsigned char const* data, size_t size) {
      if (!out(data, size)) throw OutputFailed();
    });
    QPDFWriter writer(pdf);
    writer.setOutputPipeline(&sink);
    // cairo's compressed streams (fonts, images, contents) go out as they
    // are; only the new page contents and forms are compressed here.
    writer.setDecodeLevel(qpdf_dl_none);
    writer.setCompressStreams(true);
    writer.write();
    return true;
  } catch (const std::exception& e) {
    if (error) *error = e.what();
  } catch (...) {
    if (error) *error = "unknown failure";
  }
  return false;
}

}  // namespace gdi
