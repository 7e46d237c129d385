// Text of other code pages (files written by other programs, such as CAD
// exchange files) turned into UTF-8 through glibc's converters.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The bytes of a Windows code page (932, 936, 949, 950, 1361, 874,
// 1250..1258, 437, 850, 65001 ...) as UTF-8. nullopt for a code page
// glibc does not know. Bytes with no character in the code page make the
// whole conversion fail unless `replaced` is given: then each such byte
// becomes U+FFFD and is counted there.
std::optional<std::string> Kernel_CodePageToUtf8(int code_page, std::string_view bytes,
                                                 size_t* replaced = nullptr);
