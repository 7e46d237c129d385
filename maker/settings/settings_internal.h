// Helpers shared by the settings library's files.
#pragma once

#include <optional>
#include <string>

namespace vek_settings {

// The root's native folder (UTF-8) when it exists as a folder, else empty.
std::string RootFolder();

// A native path (UTF-8) as the kernel's calls take it: the same text in
// CP932 ("/..." texts are native to the kernel). nullopt when a name has
// no CP932 form.
std::optional<std::string> KernelText(const std::string& native);

// True when the native path names an existing folder.
bool IsFolder(const std::string& native);

// Makes every missing folder of root/relative, one level at a time
// (relative: "tmp/101/book"). False when one cannot be made. owner_only:
// each of them, made now or before, is kept to its owner (the spool and
// work folders: other users of the computer read no queued drawing).
bool MakeFolders(const std::string& root, const std::string& relative, bool owner_only = false);

// Fills buffer (MAX_PATH bytes) with the Windows form of root/relative;
// makes the folders first when make is set. Nonzero on success; 0 and an
// empty text without a root or when the answer does not fit.
int AnswerFolder(const std::string& relative, char* buffer, bool make, bool owner_only = false);

// The Windows text of a file in the root (relative: "ini/VEK0.INI"), or
// empty without a root or when it does not fit.
std::string RootFileText(const std::string& relative);

// "ini/VEK<mid>.INI".
std::string MidIniRelative(int mid);

}  // namespace vek_settings
