// The page script checker: whether a script is one the plot driver may hand
// to an output program. It reads against the format table the writer writes
// from, and stops at the first problem, naming its line.
//
// Checked: CR LF line ends and whole CP932 characters; DRVVKPRN_START first
// and DRVVKPRN_END last (a cancelled job's script may stop anywhere after
// its first page job began); an initialise section after the start and
// after each DRVVKPRN_OUTPUT and nowhere else (none after
// DRVVKPRN_PAGE_CHANGE); the 26 header keys in order and form; the section
// words, GO_ and FINISH_ words and colour-management keys; image key groups
// in order ending in GO_IMAGE; records of the known codes only, with their
// field counts, forms and ranges; filled outlines ST .. ED with holes HS .. HE
// inside, only drawing records (1, 2, 3, 33, 4) within them and a paint
// attribute (-3) before each; "DRVVKPRN_PAGE_SIZE_CHG = W, H" at the top
// level.
#pragma once

#include <string_view>

#include "driver/pmp/pmp_grammar.h"

// cancelled: the job was stopped, so DRVVKPRN_END may be missing and the
// script may end inside a section.
PmpProblem Pmp_Check(std::string_view script, bool cancelled);
