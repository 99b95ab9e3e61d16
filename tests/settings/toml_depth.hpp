#pragma once
// How deep a parsed TOML document nests, walked without recursion so that it
// can look at any document toml11 made: the root table is level 0, and every
// table or array inside a table or array is one level below its container.
#include <cstddef>
#include <utility>
#include <vector>

#include <toml.hpp>

namespace toml_depth {

template <typename Value>
std::size_t depth(Value const& document) {
    std::size_t deepest = 0;
    std::vector<std::pair<Value const*, std::size_t>> pending{{&document, 0}};
    while (!pending.empty()) {
        auto const [value, level] = pending.back();
        pending.pop_back();
        deepest = std::max(deepest, level);
        if (value->is_table())
            for (auto const& entry : value->as_table()) {
                if (entry.second.is_table() || entry.second.is_array()) pending.push_back({&entry.second, level + 1});
            }
        if (value->is_array())
            for (auto const& item : value->as_array()) {
                if (item.is_table() || item.is_array()) pending.push_back({&item, level + 1});
            }
    }
    return deepest;
}

} // namespace toml_depth
