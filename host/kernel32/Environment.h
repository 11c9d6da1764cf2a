// The user's data folder, shared by the environment answer and the data protection key.
#pragma once

#include <string>

namespace host {

// $APPDATA when set and not empty; else $XDG_DATA_HOME when it is an absolute path; else the
// home folder ($HOME when absolute, then the password entry's) followed by "/.local/share".
// Empty when none of them is known. Never ends with '/'.
std::string UserDataFolder();

}  // namespace host
