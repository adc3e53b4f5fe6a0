#pragma once

// Reading transfer lists from their JSON envelope (see json_writer.hpp for
// the envelope). What is accepted, besides what our own writer produces:
//
// - Envelope members in any order; "id" may be any integer that is unique in
//   the document. An object written earlier in the document may be repeated as
//   {"type":"<its type>","ref":<its id>}; the reader copies it there. A ref to
//   an object that is still open (one that encloses the ref) is an error, and
//   the copies together may add at most ReadOptions::max_bytes to the tree.
// - A member the class declares but the text lacks stays empty (no elements,
//   for arrays). A member of "fields" (or of the envelope) that the class does
//   not declare is ignored, whatever its value.
// - A JSON number or Boolean where a text is declared is taken as its text:
//   numbers exactly as written ("1.50" stays "1.50"; from a parsed value, the
//   shortest form that reads back to the same number), Booleans as "true" or
//   "false". null where a text or an array is declared leaves it empty.
// - JSON null as the document gives no list.
//
// Errors (ReadError, with the JSON path of the fault; nothing is kept):
// - not JSON, or text after the document (Syntax);
// - a "type" that is not the class expected at that place (InvalidCast for
//   the root, Conversion below it; an unknown type is a Conversion error), an
//   object without "type", without "id" or "ref", with "ref" and "id" or
//   "fields", a duplicated "id" or member, a "ref" to no earlier object, or a
//   value of the wrong JSON kind for its member (Conversion);
// - a document over ReadOptions::max_bytes or nested deeper than
//   ReadOptions::max_depth (Limit).

#include <boost/json/fwd.hpp>
#include <optional>
#include <string_view>

#include "transfer/class_info.hpp"
#include "transfer/read_error.hpp"
#include "transfer/read_options.hpp"

namespace dero::transfer {

// Fills `root`, a default-constructed object of class `root_class`, from the
// document. Returns false when the document is JSON null.
bool read_json(std::string_view text, const ClassInfo& root_class, void* root,
               const ReadOptions& options = {});
bool read_json(const boost::json::value& value, const ClassInfo& root_class, void* root,
               const ReadOptions& options = {});

template <class T>
std::optional<T> from_json(std::string_view text, const ReadOptions& options = {}) {
    std::optional<T> object(std::in_place);
    if (!read_json(text, class_info<T>(), &*object, options)) {
        object.reset();
    }
    return object;
}

template <class T>
std::optional<T> from_json(const boost::json::value& value, const ReadOptions& options = {}) {
    std::optional<T> object(std::in_place);
    if (!read_json(value, class_info<T>(), &*object, options)) {
        object.reset();
    }
    return object;
}

}  // namespace dero::transfer
