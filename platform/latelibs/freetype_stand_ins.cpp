// FreeType's functions the suite calls, opened on the first
// (late_library.h). FreeType answers 0 for success: without the library a
// call answers an error.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include "platform/latelibs/late_library.h"

namespace {
// Opened on the first call; if it is absent, the message below is printed once.
constexpr LateLib kFreetype{"libfreetype.so.6", "text is not drawn"};
// A nonzero FreeType error, so callers that treat 0 as success take their failure path whenever
// the library or a function is missing.
constexpr FT_Error kNoFreetype = FT_Err_Cannot_Open_Resource;
}  // namespace

// Every FT_Error call answers kNoFreetype when it has no real function. FT_Get_Char_Index answers
// glyph 0, FT_Get_Sfnt_Table answers a null table, and FT_Set_Transform does nothing. Each looks
// up its real function once, through a function-local static, skipping its own definition.
VEK_LATE_CALL_OR(kFreetype, kNoFreetype, FT_Error, FT_Done_Face, (FT_Face a0), (a0))
VEK_LATE_CALL_OR(kFreetype, kNoFreetype, FT_Error, FT_Done_FreeType, (FT_Library a0), (a0))
VEK_LATE_CALL_OR(kFreetype, kNoFreetype, FT_Error, FT_Get_Advance, (FT_Face a0, FT_UInt a1, FT_Int32 a2, FT_Fixed * a3), (a0, a1, a2, a3))
VEK_LATE_CALL(kFreetype, FT_UInt, FT_Get_Char_Index, (FT_Face a0, FT_ULong a1), (a0, a1))
VEK_LATE_CALL(kFreetype, void*, FT_Get_Sfnt_Table, (FT_Face a0, FT_Sfnt_Tag a1), (a0, a1))
VEK_LATE_CALL_OR(kFreetype, kNoFreetype, FT_Error, FT_Init_FreeType, (FT_Library * a0), (a0))
VEK_LATE_CALL_OR(kFreetype, kNoFreetype, FT_Error, FT_Load_Glyph, (FT_Face a0, FT_UInt a1, FT_Int32 a2), (a0, a1, a2))
VEK_LATE_CALL_OR(kFreetype, kNoFreetype, FT_Error, FT_New_Face, (FT_Library a0, const char * a1, FT_Long a2, FT_Face * a3), (a0, a1, a2, a3))
VEK_LATE_CALL_OR(kFreetype, kNoFreetype, FT_Error, FT_Outline_Embolden, (FT_Outline * a0, FT_Pos a1), (a0, a1))
VEK_LATE_CALL_OR(kFreetype, kNoFreetype, FT_Error, FT_Render_Glyph, (FT_GlyphSlot a0, FT_Render_Mode a1), (a0, a1))
VEK_LATE_CALL_OR(kFreetype, kNoFreetype, FT_Error, FT_Select_Charmap, (FT_Face a0, FT_Encoding a1), (a0, a1))
VEK_LATE_CALL_OR(kFreetype, kNoFreetype, FT_Error, FT_Set_Char_Size, (FT_Face a0, FT_F26Dot6 a1, FT_F26Dot6 a2, FT_UInt a3, FT_UInt a4), (a0, a1, a2, a3, a4))
VEK_LATE_CALL(kFreetype, void, FT_Set_Transform, (FT_Face a0, FT_Matrix * a1, FT_Vector * a2), (a0, a1, a2))
