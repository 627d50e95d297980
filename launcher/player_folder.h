// The folder that holds everything one player writes: $XDG_DATA_HOME/harrowquill, by default
// ~/.local/share/harrowquill.
#pragma once

#include <string>

// Fills folder from the environment. A relative XDG_DATA_HOME is ignored, as the XDG base directory rules
// ask, and notice then says so. False with the reason in error when there is no absolute place at all.
bool choosePlayerFolder(std::string& folder, std::string& notice, std::string& error);
