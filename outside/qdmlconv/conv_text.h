// The text documents of DRVQDML1 (".QDF") and DRVQDML2 (".CSF"): their
// maker's formats are not known, so both are read as CP932 text and laid
// out on A4 portrait pages (20 mm margins, 60 lines of 80 half-width
// columns of "ＭＳ ゴシック"), each page an EMF whose text stays text.
#pragma once

#include "maker/pagecount/text_layout.h"


// Converts the document of the parameter file: an exit code of conv_prm.h.
int Conv_TextDocument(const char* prm_path);
