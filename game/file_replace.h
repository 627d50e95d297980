// Replacing a small player file (a record, a ghost) without losing it and without trusting its folder.
#pragma once

#include <string>

// Replaces the contents of the file at path, following a link to the file it names. Normally the new
// contents go to a fresh file beside it, created under an unpredictable name that never follows a link,
// synced, given the old file's mode and owner, and renamed over it: a crash leaves the old contents or the
// new, never a mix. When no file can be made beside it (a folder the player cannot write to), when the
// file has other hard links, or when its owner cannot be kept, the file is rewritten in place instead, so
// that every name of it shows the new contents and it keeps its identity. A file nobody may write to is
// left alone, even by root. False with the cause in error when it could not.
//
// A file the game alone makes (the ghost) asks for a link at its name to be replaced, never written through:
// a link planted there then cannot aim the game's bytes at another file.
enum class LinkAtName { follow, replace };
bool replaceFileContents(const std::string& path, const std::string& contents, std::string& error,
                         LinkAtName link = LinkAtName::follow);
