// The page script checker: whether a script is one the plot driver may hand
// to an output program. It reads against the format table the writer writes
// from, and stops at the first problem, naming its line.
//
// Problems (the script is refused): a CR or a zero byte inside a line and
// broken CP932 characters; no DRVVKPRN_START, or no DRVVKPRN_END (a
// cancelled job's script may stop anywhere after its first page job began);
// an initialise section after the start and after each DRVVKPRN_OUTPUT and
// nowhere else (none after DRVVKPRN_PAGE_CHANGE); header, image and
// colour-management key values in their form; section words, GO_ and
// FINISH_ words in their places; records of the known codes with their
// field counts, forms and ranges; filled outlines ST .. ED with holes
// HS .. HE inside, only drawing records (1, 2, 3, 33, 4) within them and a
// paint attribute (-3) before each.
//
// Warnings (the script is read, as the printer output stage reads it):
// lines before DRVVKPRN_START and after DRVVKPRN_END, keys and record codes
// the stage does not read, lines outside their places, keys missing (read
// as 0) or given again (the last counts), texts without their brackets (the
// first and last characters dropped), a line type outside 0..4 (solid), a
// DRVVKPRN_PAGE_SIZE_CHG that is no paper size. Lines end in CR LF or LF.
#pragma once

#include <string_view>
#include <vector>

#include "driver/pmp/pmp_grammar.h"

// cancelled: the job was stopped, so DRVVKPRN_END may be missing and the
// script may end inside a section. warnings: what the printer output stage
// passes over or reads otherwise than the plot driver writes it (none in a
// script the plot driver wrote).
PmpProblem Pmp_Check(std::string_view script, bool cancelled, std::vector<PmpProblem>* warnings = nullptr);
