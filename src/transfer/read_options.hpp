#pragma once

// Limits that apply when a transfer list is read from JSON.

#include <cstddef>

namespace dero::transfer {

struct ReadOptions {
    // Largest JSON text accepted, in bytes. Objects copied through the
    // {"type","ref"} form may add at most this much again, so that a small
    // text cannot expand into a huge tree.
    std::size_t max_bytes = 64 * 1024 * 1024;
    // Deepest nesting of JSON objects and arrays accepted.
    std::size_t max_depth = 64;
};

}  // namespace dero::transfer
