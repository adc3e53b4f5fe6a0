/*
 * Builds the path map from every key of the section. Any add error is prefixed with the section
 * and key, so the faulty line can be found.
 */
#include "paths/paths_section.hpp"

#include <string>

namespace dero::paths {

PathMap read_path_map(const config::IniFile& ini) {
    PathMap map;
    for (const auto& key : ini.keys(kPathsSection)) {
        try {
            map.add(key, ini.read(kPathsSection, key));
        } catch (const std::invalid_argument& e) {
            throw std::invalid_argument("[" + std::string(kPathsSection) + "] " + key + ": " +
                                        e.what());
        }
    }
    return map;
}

}  // namespace dero::paths
