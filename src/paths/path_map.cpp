/*
 * Turns stored suite paths into host paths. parse splits a text into a root and resolved
 * components, and add stores each parsed prefix with its host folder. to_host parses the stored
 * text again, picks the longest matching entry and appends the remaining components to that
 * entry's folder. Roots and components are compared with config::same_name, entries keep the order
 * they were added in, and only whole components match.
 */
#include "paths/path_map.hpp"

#include "config/ini_file.hpp"

namespace dero::paths {

namespace {

bool is_separator(char c) {
    return c == '\\' || c == '/';
}

bool is_drive(std::string_view component) {
    return component.size() == 2 && component[1] == ':' &&
           ((component[0] >= 'A' && component[0] <= 'Z') ||
            (component[0] >= 'a' && component[0] <= 'z'));
}

// A stored path taken apart: its root and its components, "." and ".."
// resolved.
struct Parsed {
    // "" relative, "/" a host path, "C:" a drive, "\\server" a network share.
    std::string root;
    std::vector<std::string> components;
};

Parsed parse(std::string_view text) {
    Parsed p;
    std::vector<std::string> parts;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && is_separator(text[i]))
            ++i;
        std::size_t end = i;
        while (end < text.size() && !is_separator(text[end]))
            ++end;
        if (end > i)
            parts.emplace_back(text.substr(i, end - i));
        i = end;
    }
    std::size_t first = 0;
    // Two leading separators make the first component a share root: "\\server\share\x" gives root
    // "\\server" and components share and x. A leading "//" counts the same way.
    if (text.size() >= 2 && is_separator(text[0]) && is_separator(text[1]) && !parts.empty()) {
        p.root = "\\\\" + parts[0];
        first = 1;
    } else if (!parts.empty() && is_drive(parts[0])) {
        p.root = parts[0];
        first = 1;
    } else if (!text.empty() && is_separator(text[0])) {
        p.root = "/";
    }
    for (std::size_t k = first; k < parts.size(); ++k) {
        if (parts[k] == ".")
            continue;
        if (parts[k] == "..") {
            // A ".." with nothing to drop is kept only on a relative path, so "..\a" stays [.., a]
            // while "C:\..\a" becomes [a].
            if (!p.components.empty() && p.components.back() != "..")
                p.components.pop_back();
            else if (p.root.empty())
                p.components.push_back("..");  // above the working folder: the caller's check
            continue;
        }
        p.components.push_back(parts[k]);
    }
    return p;
}

bool same_root(const std::string& a, const std::string& b) {
    return config::same_name(a, b);
}

std::filesystem::path joined(std::filesystem::path base, const std::vector<std::string>& parts,
                             std::size_t from) {
    for (std::size_t k = from; k < parts.size(); ++k)
        base /= parts[k];
    return base;
}

}  // namespace

void PathMap::add(std::string_view stored_prefix, const std::filesystem::path& host_folder) {
    if (host_folder.empty())
        throw std::invalid_argument("the folder for " + std::string(stored_prefix) + " is empty");
    Parsed p = parse(stored_prefix);
    // Only a text with no root and no component, such as "" or ".", is rejected; a lone separator
    // parses to root "/" and is accepted.
    if (p.root.empty() && p.components.empty())
        throw std::invalid_argument("\"" + std::string(stored_prefix) +
                                    "\" names no folder to map");
    entries_.push_back(Entry{std::move(p.root), std::move(p.components), host_folder});
}

std::filesystem::path PathMap::to_host(std::string_view stored,
                                       const std::filesystem::path& working_folder) const {
    const Parsed p = parse(stored);
    const Entry* best = nullptr;
    for (const auto& e : entries_) {
        // An entry is a candidate only when its root matches and it has no more components than
        // the stored path.
        if (!same_root(e.root, p.root) || e.prefix.size() > p.components.size())
            continue;
        bool match = true;
        for (std::size_t k = 0; k < e.prefix.size() && match; ++k)
            match = config::same_name(e.prefix[k], p.components[k]);
        // The strict comparison keeps the first added entry when two matching prefixes have the
        // same length. With C:\Imagens and C:\Imagens\Mobile both present, C:\Imagens\Mobile\a.jpg
        // takes the second.
        if (match && (!best || e.prefix.size() > best->prefix.size()))
            best = &e;
    }
    if (best)
        return joined(working_folder / best->host_folder, p.components, best->prefix.size());
    if (p.root.empty())
        return joined(working_folder, p.components, 0);
    if (p.root == "/")
        return joined("/", p.components, 0);
    // Read by clients and in the log, like the other messages of the methods.
    throw UnmappedPath("Pasta sem correspondência neste servidor (seção [CAMINHOS]): " +
                       std::string(stored));
}

}  // namespace dero::paths
