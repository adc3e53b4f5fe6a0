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
//
// JsonForm::Utf8 writes the same document the way a generic JSON serialiser
// writes it back after parsing it: characters outside ASCII as their UTF-8
// bytes (a byte that is not UTF-8 as its Latin-1 character's), control
// characters without a short escape as \u00xx in lower case. Remote replies
// carry this form.

#include <optional>
#include <string>
#include <string_view>

#include "transfer/class_info.hpp"

namespace dero::transfer {

enum class JsonForm { Ascii, Utf8 };

// Appends the envelope of `object`, of class `cls`, with everything it owns.
void write_json(std::string& out, const ClassInfo& cls, const void* object,
                JsonForm form = JsonForm::Ascii);

// Appends `text` as a JSON string, quotes included.
void write_json_string(std::string& out, std::string_view text, JsonForm form = JsonForm::Ascii);

template <class T>
void append_json(std::string& out, const T& object, JsonForm form = JsonForm::Ascii) {
    write_json(out, class_info<T>(), &object, form);
}

template <class T>
std::string to_json(const T& object, JsonForm form = JsonForm::Ascii) {
    std::string out;
    append_json(out, object, form);
    return out;
}

// No object gives the JSON literal null.
template <class T>
std::string to_json(const std::optional<T>& object, JsonForm form = JsonForm::Ascii) {
    return object ? to_json(*object, form) : std::string("null");
}

}  // namespace dero::transfer
