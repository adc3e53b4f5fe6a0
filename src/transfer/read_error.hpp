#pragma once

// The one error that reading a transfer list from JSON throws.

#include <stdexcept>
#include <string>
#include <utility>

namespace dero::transfer {

class ReadError : public std::runtime_error {
  public:
    enum class Kind {
        Syntax,       // not JSON at all
        Conversion,   // JSON, but not a valid envelope of the expected classes
        InvalidCast,  // the root object is of another class than the expected list
        Limit,        // too large or too deeply nested
    };

    ReadError(Kind kind, std::string message, std::string path)
        : std::runtime_error(message + " at " + path),
          kind_(kind),
          message_(std::move(message)),
          path_(std::move(path)) {}

    Kind kind() const { return kind_; }
    // The fault without its place, e.g. "unknown type \"utX.TY\"".
    const std::string& message() const { return message_; }
    // Where in the document, e.g. "$.fields.FListaPedido[2].fields.FItensPedido[0].type".
    const std::string& path() const { return path_; }

  private:
    Kind kind_;
    std::string message_;
    std::string path_;
};

}  // namespace dero::transfer
