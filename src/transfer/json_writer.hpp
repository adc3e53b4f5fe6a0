#pragma once

// Writing transfer objects in their JSON envelope:
//
//   {"type":"utCliente.TListaCliente","id":1,"fields":{"FListaCliente":[...]}}
//
// Every object is numbered in the order it is written (depth first, parent
// before its children, children in field and array order), starting at 1.
// "fields" holds every declared member in declaration order: texts as JSON
// strings (never trimmed; empty is ""), arrays as arrays of envelopes, and an
// empty array as null. The output is pure ASCII: characters outside ASCII are
// written as \uXXXX escapes (surrogate pairs above U+FFFF). A byte that is not
// part of valid UTF-8 is taken as the Latin-1 character of that value, so the
// output is always valid JSON. Identical objects give identical bytes.

#include <optional>
#include <string>
#include <string_view>

#include "transfer/class_info.hpp"

namespace dero::transfer {

// Appends the envelope of `object`, of class `cls`, with everything it owns.
void write_json(std::string& out, const ClassInfo& cls, const void* object);

// Appends `text` as a JSON string, quotes included.
void write_json_string(std::string& out, std::string_view text);

template <class T>
void append_json(std::string& out, const T& object) {
    write_json(out, class_info<T>(), &object);
}

template <class T>
std::string to_json(const T& object) {
    std::string out;
    append_json(out, object);
    return out;
}

// No object gives the JSON literal null.
template <class T>
std::string to_json(const std::optional<T>& object) {
    return object ? to_json(*object) : std::string("null");
}

}  // namespace dero::transfer
