// Work inside a folder held open by its descriptor, never following a link at a name: the per-player tree
// is the player's to change, and a link planted in it must not aim the launcher's writes anywhere else.
#pragma once

#include <string>

enum class EntryKind { missing, link, folder, file, other };

// What stands at name inside folder, without following a link there. False with the cause in error when
// it cannot be looked at.
bool lookAt(int folder, const std::string& name, EntryKind& kind, std::string& error);

// The text of the link at name; empty when it cannot be read.
std::string linkTarget(int folder, const std::string& name);

// The folder at name inside folder, made first when missing. A link there is never followed: the open fails
// with ELOOP (or ENOTDIR when something else stands there). -1 with errno set when it fails.
int openFolderAt(int folder, const std::string& name);

// Makes a file holding contents at name unless one stands there already; an existing entry is never
// touched. The contents go to a fresh file first and are published whole, so that a crash never leaves a
// half-written file that would then be kept for good. False with the cause in error when it could not.
bool createFileOnce(int folder, const std::string& name, const std::string& contents, std::string& error);

// Puts a link to target at name, replacing a link that stands there in one step. Only for names where the
// caller has seen a link or nothing. False with the cause in error when it could not.
bool placeLink(int folder, const std::string& name, const std::string& target, std::string& error);
