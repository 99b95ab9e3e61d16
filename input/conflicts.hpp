#pragma once
// A value that the player changed here and another program changed in the
// file since the launcher last read it. The player's value is kept (they
// just chose it, in front of them), and the notice says what the other
// program had set, so nothing is overridden without a word.
#include <string>
#include <vector>

namespace launcher {

struct Conflict {
    std::string label;  // what the player calls the value: "Volume", "Cross", a cheat's name
    std::string kept;   // the player's value, as written to the file
    std::string theirs; // what the other program had set
};

using Conflicts = std::vector<Conflict>;

} // namespace launcher
