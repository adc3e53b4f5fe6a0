#pragma once

// The rules of the JSON envelope applied to a stream of JSON events (see
// json_reader.hpp for what is accepted). Event sources: the text parser and
// the walker over a parsed value in json_reader.cpp, and the reader itself
// when it replays the "fields" of an object whose "type" came after them.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "transfer/class_info.hpp"
#include "transfer/read_error.hpp"
#include "transfer/read_options.hpp"

namespace dero::transfer {

class EnvelopeReader {
  public:
    EnvelopeReader(const ClassInfo& root_class, void* root, const ReadOptions& options);
    ~EnvelopeReader();
    EnvelopeReader(const EnvelopeReader&) = delete;
    EnvelopeReader& operator=(const EnvelopeReader&) = delete;

    void begin_object();
    void end_object();
    void begin_array();
    void end_array();
    void key(std::string_view name);
    void string(std::string_view text);
    void number(std::string_view text);  // as written in the document
    void boolean(bool value);
    void null();

    // After the last event: true when the document was an object, false for null.
    bool found() const { return found_; }
    // Where the events have got to, e.g. "$.fields.FListaPedido[0].fields.FData".
    std::string path() const;

    struct Recording;

  private:
    enum class Member : std::uint8_t { None, Type, Id, Ref, Fields, Other };
    enum class FrameKind : std::uint8_t { Envelope, Fields, Array };
    static constexpr std::size_t kNoField = static_cast<std::size_t>(-1);
    static constexpr std::size_t kOtherField = static_cast<std::size_t>(-2);

    struct Frame {
        FrameKind kind;
        const ClassInfo* cls;  // Array: the element class
        void* object;          // Array: the object owning the array
        // Envelope
        Member member = Member::None;
        std::uint8_t seen = 0;  // members met, one bit per Member
        std::int64_t id = 0;
        std::int64_t ref = 0;
        std::unique_ptr<Recording> deferred;  // "fields" met before "type"
        // Fields: the member whose value comes next; Array: the array's field
        std::size_t field = kNoField;
        std::size_t hint = 0;
        std::uint64_t fields_seen = 0;
        // Array
        const FieldInfo* array = nullptr;
        std::size_t count = 0;
    };

    struct Entry {  // an object with an "id"
        const ClassInfo* cls;
        std::uint32_t offset;  // of its position in positions_store_
        std::uint32_t length;
        bool complete;
    };

    void scalar(std::uint8_t kind, std::string_view text);
    void enter();
    void leave() { --depth_; }
    bool consumed_elsewhere(std::uint8_t event, std::string_view text = {});
    void start_envelope(const ClassInfo& cls, void* object);
    void finish_envelope();
    void replay(const Recording& recording);
    void member_done();
    void check_type(const Frame& frame, std::string_view type_name);
    std::int64_t integer(const char* message, std::string_view text);
    void copy_reference(Frame& frame);
    const void* resolve(const Entry& entry) const;
    [[noreturn]] void fail(ReadError::Kind kind, std::string message) const;

    const ClassInfo& root_class_;
    void* root_;
    ReadOptions options_;
    std::vector<Frame> frames_;
    std::size_t depth_ = 0;
    std::size_t skip_depth_ = 0;  // inside a value that is ignored
    std::unique_ptr<Recording> capture_;
    std::size_t capture_depth_ = 0;
    std::string other_key_;  // the undeclared member being ignored
    // (field, element) pairs from the root to the current object.
    std::vector<std::uint32_t> positions_;
    std::vector<std::uint32_t> positions_store_;
    std::unordered_map<std::int64_t, Entry> ids_;
    std::size_t copied_bytes_ = 0;
    bool found_ = false;
};

}  // namespace dero::transfer
