/*
 * Builds a tree of transfer structs from a stream of JSON events, checking the envelope each
 * object must have: a "type", then either an "id" with "fields" or a "ref" to an earlier object. A
 * stack of frames tracks where the events are: an Envelope frame per object, a Fields frame inside
 * its "fields", and an Array frame inside an array member, each pointing at the struct being
 * filled. "fields" met before "type" are recorded and replayed when the object closes. Each "id"
 * is stored as a path of (field, element) indexes from the root, so a later "ref" can find that
 * object again and deep-copy it within the byte limit of the options. Every error throws a
 * ReadError carrying path().
 */
#include "transfer/envelope_reader.hpp"

#include <charconv>

#include "transfer/catalogue.hpp"
#include "transfer/json_writer.hpp"

namespace dero::transfer {

namespace {

// Event kinds, kept as one byte in a Recording item and passed as the `kind` of scalar().
enum Event : std::uint8_t {
    kBeginObject,
    kEndObject,
    kBeginArray,
    kEndArray,
    kKey,
    kString,
    kNumber,
    kTrue,
    kFalse,
    kNull,
};

// With text lengths this gives the cost of a copied tree: an object with texts of 10 and 5
// characters and one array element holding a 3-character text costs 24 + 10 + 5 + (24 + 3) = 66.
constexpr std::size_t kObjectCost = 24;  // charged per object copied through "ref"

// A text quoted for a message, cut short when long.
std::string quote(std::string_view text) {
    constexpr std::size_t kMax = 64;
    std::string out;
    write_json_string(out, text.substr(0, kMax));
    // Texts of up to 64 characters are written whole; for longer ones only the first 64 are
    // written, the last written character is dropped and ..." is added, so the message shows the
    // text was cut.
    if (text.size() > kMax) {
        out.pop_back();
        out.append("...\"");
    }
    return out;
}

// Bytes of the tree under `object`, stopping once over `limit`.
std::size_t tree_bytes(const ClassInfo& cls, const void* object, std::size_t limit) {
    // Each object costs kObjectCost, each text its length, each array element its own tree.
    // `limit` is what remains of the budget, and the walk stops once the total passes it, so the
    // result can be larger than `limit`; callers only need to know that it was passed.
    std::size_t total = kObjectCost;
    for (const FieldInfo& f : cls.fields) {
        if (total > limit) {
            break;
        }
        if (f.kind == FieldInfo::Kind::Text) {
            total += f.text(object).size();
            continue;
        }
        const ClassInfo& element_class = f.element_class();
        // The loop test keeps total <= limit, so `limit - total` cannot wrap below zero.
        for (std::size_t i = 0, n = f.size(object); i < n && total <= limit; ++i) {
            total += tree_bytes(element_class, f.element(object, i), limit - total);
        }
    }
    return total;
}

}  // namespace

// The events of one "fields" value, kept until the object's "type" is known.
struct EnvelopeReader::Recording {
    // One recorded event: its kind and where its key or scalar text lies in `chars`; events
    // without text have size 0.
    struct Item {
        std::uint8_t event;
        std::uint32_t offset;
        std::uint32_t size;
    };
    std::vector<Item> items;
    std::string chars;

    // All texts share one buffer and are found by offset, so growth of the buffer leaves earlier
    // items valid.
    void add(std::uint8_t event, std::string_view text) {
        items.push_back({event, static_cast<std::uint32_t>(chars.size()),
                         static_cast<std::uint32_t>(text.size())});
        chars.append(text);
    }
};

EnvelopeReader::EnvelopeReader(const ClassInfo& root_class, void* root, const ReadOptions& options)
    : root_class_(root_class), root_(root), options_(options) {
    frames_.reserve(32);
    ids_.reserve(256);
}

EnvelopeReader::~EnvelopeReader() = default;

void EnvelopeReader::enter() {
    // Counts every object and array opened, including those being recorded, skipped or replayed;
    // leave() undoes it at each close. With max_depth 2, the third nested begin fails.
    if (++depth_ > options_.max_depth) {
        fail(ReadError::Kind::Limit,
             "nesting deeper than " + std::to_string(options_.max_depth) + " levels");
    }
}

// Events inside a "fields" value being recorded, or inside an ignored value.
bool EnvelopeReader::consumed_elsewhere(std::uint8_t event, std::string_view text) {
    const bool begins = event == kBeginObject || event == kBeginArray;
    const bool ends = event == kEndObject || event == kEndArray;
    // Recording comes first, so objects inside a captured "fields" value that would otherwise be
    // skipped are kept, to be judged on replay.
    if (capture_) {
        capture_->add(event, text);
        if (begins) {
            ++capture_depth_;
        } else if (ends && --capture_depth_ == 0) {
            // No frame is pushed while recording, so the envelope on top owns this "fields" value;
            // finish_envelope() replays it.
            frames_.back().deferred = std::move(capture_);
            member_done();
        }
        return true;
    }
    // Only nesting is counted in an ignored value; its keys and scalars are dropped. The close
    // that brings the count to zero ends the member.
    if (skip_depth_ != 0) {
        if (begins) {
            ++skip_depth_;
        } else if (ends && --skip_depth_ == 0) {
            member_done();
        }
        return true;
    }
    return false;
}

// Clears what the top frame is waiting for, so path() stops naming a member whose value is
// complete.
void EnvelopeReader::member_done() {
    Frame& f = frames_.back();
    if (f.kind == FrameKind::Envelope) {
        f.member = Member::None;
    } else {
        f.field = kNoField;
    }
}

// Only the root and array elements open envelopes; the frame keeps the class and the struct that
// its "fields" will fill.
void EnvelopeReader::start_envelope(const ClassInfo& cls, void* object) {
    Frame& f = frames_.emplace_back();
    f.kind = FrameKind::Envelope;
    f.cls = &cls;
    f.object = object;
}

void EnvelopeReader::begin_object() {
    enter();
    if (consumed_elsewhere(kBeginObject)) {
        return;
    }
    // The first object of the document is the root envelope, filling the caller's `root_`.
    if (frames_.empty()) {
        start_envelope(root_class_, root_);
        return;
    }
    Frame& f = frames_.back();
    switch (f.kind) {
        case FrameKind::Envelope:
            switch (f.member) {
                case Member::Fields: {
                    // "type" not met yet: the class of the fields cannot be checked, so the whole
                    // value is recorded instead of written.
                    if ((f.seen & (1u << unsigned(Member::Type))) == 0) {
                        capture_ = std::make_unique<Recording>();
                        capture_->add(kBeginObject, {});
                        capture_depth_ = 1;
                        return;
                    }
                    // Copied before emplace_back, which may reallocate frames_ and leave `f`
                    // dangling.
                    const ClassInfo* cls = f.cls;
                    void* object = f.object;
                    Frame& fields = frames_.emplace_back();
                    fields.kind = FrameKind::Fields;
                    fields.cls = cls;
                    fields.object = object;
                    return;
                }
                case Member::Other:
                    skip_depth_ = 1;
                    return;
                default:
                    scalar(kBeginObject, {});  // reports the member's expected kind
                    return;
            }
        case FrameKind::Fields: {
            // Undeclared members are skipped whole; a declared member gets here only with an
            // object value, which scalar() rejects.
            if (f.field == kOtherField) {
                skip_depth_ = 1;
                return;
            }
            scalar(kBeginObject, {});
            return;
        }
        case FrameKind::Array: {
            // Counted first so that path() names this element, e.g. "[0]" for the first.
            ++f.count;
            void* element = f.array->append(f.object);
            // Field index of the array in its owner's class, then element index; end_object()
            // removes the pair. An "id" met inside this element stores this path.
            positions_.push_back(static_cast<std::uint32_t>(f.field));
            positions_.push_back(static_cast<std::uint32_t>(f.count - 1));
            start_envelope(f.array->element_class(), element);
            return;
        }
    }
}

void EnvelopeReader::end_object() {
    if (consumed_elsewhere(kEndObject)) {
        leave();
        return;
    }
    // The close of a "fields" value returns to its envelope, which may still take "type", "id" or
    // "ref" after it.
    if (frames_.back().kind == FrameKind::Fields) {
        frames_.pop_back();
        member_done();
        leave();
        return;
    }
    // Otherwise an envelope closes: its rules are checked, an array element's (field, element)
    // pair is dropped, and the root's close marks the document found.
    finish_envelope();
    frames_.pop_back();
    if (frames_.empty()) {
        found_ = true;
    } else {
        positions_.resize(positions_.size() - 2);
    }
    leave();
}

void EnvelopeReader::begin_array() {
    enter();
    if (consumed_elsewhere(kBeginArray)) {
        return;
    }
    // An array at the top level is rejected by scalar() with "must be an object or null".
    if (frames_.empty()) {
        scalar(kBeginArray, {});
        return;
    }
    Frame& f = frames_.back();
    // Arrays under an undeclared member are skipped like objects.
    if ((f.kind == FrameKind::Envelope && f.member == Member::Other) ||
        (f.kind == FrameKind::Fields && f.field == kOtherField)) {
        skip_depth_ = 1;
        return;
    }
    // Only a declared array member opens an Array frame; its object is the struct owning the
    // vector, to which each element is appended.
    if (f.kind == FrameKind::Fields && f.cls->fields[f.field].kind == FieldInfo::Kind::Array) {
        // Locals taken before emplace_back for the same reason as in begin_object().
        const FieldInfo* array = &f.cls->fields[f.field];
        void* object = f.object;
        const std::size_t field = f.field;
        Frame& a = frames_.emplace_back();
        a.kind = FrameKind::Array;
        a.cls = &array->element_class();
        a.object = object;
        a.field = field;
        a.array = array;
        return;
    }
    // Anywhere else ("fields", "type", "id", "ref" or a text member) scalar() reports the expected
    // kind.
    scalar(kBeginArray, {});
}

void EnvelopeReader::end_array() {
    if (consumed_elsewhere(kEndArray)) {
        leave();
        return;
    }
    // Only an Array frame can be on top here, since arrays elsewhere are skipped, recorded or
    // rejected; popping it returns to the Fields frame, whose member is then done.
    frames_.pop_back();
    member_done();
    leave();
}

void EnvelopeReader::key(std::string_view name) {
    if (consumed_elsewhere(kKey, name)) {
        return;
    }
    Frame& f = frames_.back();
    // Envelope keys are matched exactly; any other name is kept only for path(), its value ignored
    // and its repeats not checked.
    if (f.kind == FrameKind::Envelope) {
        Member m = Member::Other;
        if (name == "type") {
            m = Member::Type;
        } else if (name == "id") {
            m = Member::Id;
        } else if (name == "ref") {
            m = Member::Ref;
        } else if (name == "fields") {
            m = Member::Fields;
        }
        f.member = m;
        if (m == Member::Other) {
            other_key_.assign(name);
            return;
        }
        // Type, Id, Ref and Fields each own a bit of `seen`, so a second "id" fails even when both
        // values agree.
        const auto bit = static_cast<std::uint8_t>(1u << unsigned(m));
        if ((f.seen & bit) != 0) {
            fail(ReadError::Kind::Conversion, "duplicate member");
        }
        f.seen |= bit;
        return;
    }
    // `hint` makes members in declaration order a single comparison; a name the class does not
    // declare is ignored with its value.
    const std::size_t i = f.cls->find_field(name, f.hint);
    if (i == f.cls->fields.size()) {
        other_key_.assign(name);
        f.field = kOtherField;
        return;
    }
    f.field = i;
    f.hint = i + 1;
    // One bit per declared member; class_info allows at most 64 members, so the shift stays in
    // range.
    if ((f.fields_seen & (std::uint64_t{1} << i)) != 0) {
        fail(ReadError::Kind::Conversion, "duplicate member");
    }
    f.fields_seen |= std::uint64_t{1} << i;
}

void EnvelopeReader::string(std::string_view text) {
    scalar(kString, text);
}
void EnvelopeReader::number(std::string_view text) {
    scalar(kNumber, text);
}
void EnvelopeReader::boolean(bool value) {
    scalar(value ? kTrue : kFalse, {});
}
void EnvelopeReader::null() {
    scalar(kNull, {});
}

// A value that is not an object or array where one of those is handled
// above: a scalar, or an object or array in a place that takes neither.
void EnvelopeReader::scalar(std::uint8_t kind, std::string_view text) {
    // Object and array begins reach here only after begin_object() or begin_array() already passed
    // them through consumed_elsewhere(); a second pass would record or count them twice.
    if (kind != kBeginObject && kind != kBeginArray && consumed_elsewhere(kind, text)) {
        return;
    }
    // A top-level null leaves found_ false and the root untouched.
    if (frames_.empty()) {
        if (kind != kNull) {
            fail(ReadError::Kind::Conversion, "the document must be an object or null");
        }
        return;
    }
    Frame& f = frames_.back();
    switch (f.kind) {
        case FrameKind::Envelope:
            switch (f.member) {
                case Member::Type:
                    // fail() throws, so a non-text "type" never reaches check_type().
                    if (kind != kString) {
                        fail(ReadError::Kind::Conversion, "\"type\" must be a text");
                    }
                    check_type(f, text);
                    break;
                case Member::Id:
                    // Any non-number passes an empty text, which integer() rejects.
                    f.id = integer("\"id\" must be an integer",
                                   kind == kNumber ? text : std::string_view());
                    // Registered on sight with complete false, so a "ref" nested inside this
                    // object to its own id is caught as enclosing it; finish_envelope() sets
                    // complete. The stored path is the current positions_, the route from the root
                    // to this object.
                    if (!ids_.try_emplace(
                                 f.id,
                                 Entry{f.cls, static_cast<std::uint32_t>(positions_store_.size()),
                                       static_cast<std::uint32_t>(positions_.size()), false})
                             .second) {
                        fail(ReadError::Kind::Conversion,
                             "\"id\" " + std::to_string(f.id) + " is used twice");
                    }
                    // Ids keep indexes rather than pointers: a later append to a vector can move
                    // its elements, so resolve() walks the path again from the root.
                    positions_store_.insert(positions_store_.end(), positions_.begin(),
                                            positions_.end());
                    break;
                case Member::Ref:
                    f.ref = integer("\"ref\" must be an integer",
                                    kind == kNumber ? text : std::string_view());
                    break;
                // fail() does not return, so there is no fall-through into the next case.
                case Member::Fields:
                    fail(ReadError::Kind::Conversion, "\"fields\" must be an object");
                case Member::Other:
                case Member::None:
                    break;
            }
            member_done();
            return;
        case FrameKind::Fields: {
            if (f.field != kOtherField) {
                const FieldInfo& field = f.cls->fields[f.field];
                if (field.kind == FieldInfo::Kind::Text) {
                    // Numbers are kept as written, so 12.50 stays "12.50"; true and false become
                    // those words; null leaves the text as it was.
                    if (kind == kString || kind == kNumber) {
                        field.text_mut(f.object).assign(text);
                    } else if (kind == kTrue || kind == kFalse) {
                        field.text_mut(f.object).assign(kind == kTrue ? "true" : "false");
                    } else if (kind != kNull) {
                        fail(ReadError::Kind::Conversion, "a text was expected");
                    }
                } else if (kind != kNull) {
                    fail(ReadError::Kind::Conversion, "an array of " +
                                                          quote(field.element_class().type_name) +
                                                          " objects or null was expected");
                }
            }
            member_done();
            return;
        }
        case FrameKind::Array:
            // Counted so the path names the bad element: a number as third element makes count 3
            // and the path end in "[2]".
            ++f.count;
            fail(ReadError::Kind::Conversion,
                 "an object of type " + quote(f.cls->type_name) + " was expected");
    }
}

void EnvelopeReader::check_type(const Frame& frame, std::string_view type_name) {
    if (type_name == frame.cls->type_name) {
        return;
    }
    if (find_class(type_name) == nullptr) {
        fail(ReadError::Kind::Conversion, "unknown type " + quote(type_name));
    }
    // A known but wrong type on the root object is an InvalidCast; anywhere deeper it is a
    // Conversion error.
    fail(frames_.size() == 1 ? ReadError::Kind::InvalidCast : ReadError::Kind::Conversion,
         "type " + quote(type_name) + " where " + quote(frame.cls->type_name) + " is expected");
}

std::int64_t EnvelopeReader::integer(const char* message, std::string_view text) {
    std::int64_t value = 0;
    // The whole text must parse: "12.5" stops at the dot and "1e3" at the e, so both fail, as does
    // a value beyond the int64 range.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
        fail(ReadError::Kind::Conversion, message);
    }
    return value;
}

void EnvelopeReader::finish_envelope() {
    // An index, not a reference: replay() pushes frames and may reallocate frames_, so `f` is
    // taken only after it.
    const std::size_t index = frames_.size() - 1;
    constexpr auto bit = [](Member m) { return static_cast<std::uint8_t>(1u << unsigned(m)); };
    if ((frames_[index].seen & bit(Member::Type)) == 0) {
        fail(ReadError::Kind::Conversion, "object without \"type\"");
    }
    if (frames_[index].deferred) {
        // Moved out so it outlives the replay without the frame owning it; member is set to Fields
        // so the replayed begin_object() opens a Fields frame, "type" now being known.
        const std::unique_ptr<Recording> recording = std::move(frames_[index].deferred);
        frames_[index].member = Member::Fields;
        replay(*recording);
    }
    Frame& f = frames_[index];
    if ((f.seen & bit(Member::Ref)) != 0) {
        // A "ref" object only names another, so any "id" or "fields" of its own is refused.
        if ((f.seen & (bit(Member::Id) | bit(Member::Fields))) != 0) {
            fail(ReadError::Kind::Conversion,
                 "an object given by \"ref\" has no \"id\" and no \"fields\"");
        }
        copy_reference(f);
        return;
    }
    if ((f.seen & bit(Member::Id)) == 0) {
        fail(ReadError::Kind::Conversion, "object without \"id\" or \"ref\"");
    }
    // The entry exists, since scalar() registered every "id" or failed; marking it complete lets
    // later refs copy it.
    ids_.find(f.id)->second.complete = true;
}

void EnvelopeReader::replay(const Recording& recording) {
    for (const Recording::Item& item : recording.items) {
        const std::string_view text(recording.chars.data() + item.offset, item.size);
        switch (item.event) {
            case kBeginObject:
                begin_object();
                break;
            case kEndObject:
                end_object();
                break;
            case kBeginArray:
                begin_array();
                break;
            case kEndArray:
                end_array();
                break;
            case kKey:
                key(text);
                break;
            case kString:
                string(text);
                break;
            case kNumber:
                number(text);
                break;
            case kTrue:
            case kFalse:
                boolean(item.event == kTrue);
                break;
            case kNull:
                null();
                break;
        }
    }
}

void EnvelopeReader::copy_reference(Frame& frame) {
    const std::string name = "\"ref\" " + std::to_string(frame.ref);
    // ids_ holds only ids already met, so a ref to a later object fails here.
    const auto it = ids_.find(frame.ref);
    if (it == ids_.end()) {
        fail(ReadError::Kind::Conversion, name + " names no object met earlier");
    }
    const Entry& entry = it->second;
    if (!entry.complete) {
        fail(ReadError::Kind::Conversion, name + " names an object that encloses it");
    }
    // Classes are compared by address; class_info<T>() keeps one table per class, so equal types
    // share it.
    if (entry.cls != frame.cls) {
        fail(ReadError::Kind::Conversion, name + " names an object of type " +
                                              quote(entry.cls->type_name) + ", not " +
                                              quote(frame.cls->type_name));
    }
    const void* source = resolve(entry);
    // `room` is what remains of max_bytes, zero once used up, and the total counts every ref of
    // the document. With 1000 allowed and 900 used, a 150-byte tree makes 1050 and fails.
    const std::size_t room = options_.max_bytes - std::min(copied_bytes_, options_.max_bytes);
    copied_bytes_ += tree_bytes(*frame.cls, source, room);
    if (copied_bytes_ > options_.max_bytes) {
        fail(ReadError::Kind::Limit, "objects repeated through \"ref\" exceed " +
                                         std::to_string(options_.max_bytes) + " bytes");
    }
    // Copied only after the limit check, into the new element's struct.
    frame.cls->assign(frame.object, source);
}

const void* EnvelopeReader::resolve(const Entry& entry) const {
    const ClassInfo* cls = &root_class_;
    const void* object = root_;
    // `length` counts indexes, two per level: offset 4 and length 4 read field, element, field,
    // element from positions_store_[4..7]; length 0 yields the root.
    for (std::uint32_t i = 0; i < entry.length; i += 2) {
        const FieldInfo& f = cls->fields[positions_store_[entry.offset + i]];
        object = f.element(object, positions_store_[entry.offset + i + 1]);
        cls = &f.element_class();
    }
    return object;
}

std::string EnvelopeReader::path() const {
    std::string out = "$";
    // One undeclared name is enough: ignored values open no frames, so only the innermost frame
    // can be on one. Names are cut to 64 characters.
    const auto other = [&] { return std::string_view(other_key_).substr(0, 64); };
    for (const Frame& f : frames_) {
        switch (f.kind) {
            case FrameKind::Envelope:
                switch (f.member) {
                    case Member::Type:
                        out += ".type";
                        break;
                    case Member::Id:
                        out += ".id";
                        break;
                    case Member::Ref:
                        out += ".ref";
                        break;
                    case Member::Fields:
                        out += ".fields";
                        break;
                    case Member::Other:
                        out += '.';
                        out += other();
                        break;
                    case Member::None:
                        break;
                }
                break;
            case FrameKind::Fields:
                if (f.field == kOtherField) {
                    out += '.';
                    out += other();
                } else if (f.field != kNoField) {
                    out += '.';
                    out += f.cls->fields[f.field].name;
                }
                break;
            case FrameKind::Array:
                // An array before its first element adds nothing; otherwise the index of the
                // element being read.
                if (f.count != 0) {
                    out += '[';
                    out += std::to_string(f.count - 1);
                    out += ']';
                }
                break;
        }
    }
    return out;
}

void EnvelopeReader::fail(ReadError::Kind kind, std::string message) const {
    // path() is taken at the throw, so the error names the member whose value was being read.
    throw ReadError(kind, std::move(message), path());
}

}  // namespace dero::transfer
