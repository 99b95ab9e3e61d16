#pragma once
// A stand-in for a hung network mount or automount, linked into the test or
// benchmark that needs one: opening any path under the held folder blocks
// until it is let go, as open() blocks on an NFS server that stopped
// answering. Everything else opens as usual.
#include <string>

namespace held_folders {

// Opens of paths under `folder` block from now on; empty holds nothing.
void hold(std::string const& folder);
// Lets every blocked and later open of the held folder go on.
void release();
// Opens blocked right now, and the most ever blocked at once.
int blockedNow();
int mostBlocked();

} // namespace held_folders
