#pragma once

// The description of a transfer class that both JSON directions walk.
//
// A transfer class is a plain struct whose members are either texts
// (std::string) or arrays of another transfer class (std::vector<T>). Each
// struct is followed by
//
//     DERO_TRANSFER_CLASS(utCliente, TCliente, FCd_Cliente, ..., FContatoCliente)
//
// which names its unit and lists its members in declaration order; that order
// is their order in JSON and the member name is the JSON name. The macro
// refuses to compile when a member is left out of the list. class_info<T>()
// turns the list into a table of names and accessors, built once per class.

#include <boost/describe/class.hpp>
#include <boost/describe/members.hpp>
#include <boost/mp11/algorithm.hpp>
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace dero::transfer {

struct ClassInfo;

struct FieldInfo {
    enum class Kind { Text, Array };

    std::string_view name;  // as declared, with its leading "F"
    Kind kind = Kind::Text;
    std::size_t offset = 0;  // of the member within its struct

    // Texts.
    const std::string& (*text)(const void* object) = nullptr;
    std::string& (*text_mut)(void* object) = nullptr;

    // Arrays: element class and element access.
    const ClassInfo& (*element_class)() = nullptr;
    std::size_t (*size)(const void* object) = nullptr;
    const void* (*element)(const void* object, std::size_t index) = nullptr;
    void* (*element_mut)(void* object, std::size_t index) = nullptr;
    void* (*append)(void* object) = nullptr;  // a new empty element at the end
};

struct ClassInfo {
    std::string_view type_name;  // unit + "." + class, e.g. "utCliente.TCliente"
    std::vector<FieldInfo> fields;
    void (*assign)(void* target, const void* source) = nullptr;  // deep copy

    // Index of the field with this name, or fields.size(). `hint` is tried
    // first: members usually arrive in declaration order.
    std::size_t find_field(std::string_view name, std::size_t hint = 0) const {
        if (hint < fields.size() && fields[hint].name == name) {
            return hint;
        }
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (fields[i].name == name) {
                return i;
            }
        }
        return fields.size();
    }
};

// The JSON "type" of a transfer class; set by DERO_TRANSFER_CLASS.
template <class T>
inline constexpr std::string_view type_name_v = {};

template <class T>
const ClassInfo& class_info();

namespace detail {

template <class T>
struct is_vector : std::false_type {};
template <class T>
struct is_vector<std::vector<T>> : std::true_type {};

template <class T, class D>
using member_t = std::remove_cvref_t<decltype(std::declval<T&>().*D::pointer)>;

template <class T, template <class...> class L, class... D>
constexpr std::size_t members_size(L<D...>) {
    return (sizeof(member_t<T, D>) + ... + 0);
}

// True when the listed members account for the whole struct, i.e. none was
// left out of the list.
template <class T>
constexpr bool all_members_listed() {
    using Ds = boost::describe::describe_members<T, boost::describe::mod_public>;
    return members_size<T>(Ds{}) == sizeof(T);
}

template <class T, class D>
const std::string& text_of(const void* o) {
    return static_cast<const T*>(o)->*D::pointer;
}
template <class T, class D>
std::string& text_of_mut(void* o) {
    return static_cast<T*>(o)->*D::pointer;
}
template <class T, class D>
std::size_t size_of(const void* o) {
    return (static_cast<const T*>(o)->*D::pointer).size();
}
template <class T, class D>
const void* element_of(const void* o, std::size_t i) {
    return &(static_cast<const T*>(o)->*D::pointer)[i];
}
template <class T, class D>
void* element_of_mut(void* o, std::size_t i) {
    return &(static_cast<T*>(o)->*D::pointer)[i];
}
template <class T, class D>
void* append_to(void* o) {
    return &(static_cast<T*>(o)->*D::pointer).emplace_back();
}
template <class T>
void assign(void* target, const void* source) {
    *static_cast<T*>(target) = *static_cast<const T*>(source);
}

template <class T>
ClassInfo make_class_info() {
    static_assert(!type_name_v<T>.empty(), "declare the class with DERO_TRANSFER_CLASS");
    ClassInfo info;
    info.type_name = type_name_v<T>;
    info.assign = &assign<T>;
    using Ds = boost::describe::describe_members<T, boost::describe::mod_public>;
    static_assert(boost::mp11::mp_size<Ds>::value <= 64, "the reader keeps one bit per member");
    const T sample{};
    boost::mp11::mp_for_each<Ds>([&](auto d) {
        using D = decltype(d);
        using M = member_t<T, D>;
        FieldInfo f;
        f.name = D::name;
        f.offset = static_cast<std::size_t>(reinterpret_cast<const char*>(&(sample.*D::pointer)) -
                                            reinterpret_cast<const char*>(&sample));
        if constexpr (std::is_same_v<M, std::string>) {
            f.kind = FieldInfo::Kind::Text;
            f.text = &text_of<T, D>;
            f.text_mut = &text_of_mut<T, D>;
        } else {
            static_assert(is_vector<M>::value, "members are texts or arrays of transfer classes");
            f.kind = FieldInfo::Kind::Array;
            f.element_class = &class_info<typename M::value_type>;
            f.size = &size_of<T, D>;
            f.element = &element_of<T, D>;
            f.element_mut = &element_of_mut<T, D>;
            f.append = &append_to<T, D>;
        }
        info.fields.push_back(f);
    });
    return info;
}

}  // namespace detail

template <class T>
const ClassInfo& class_info() {
    static const ClassInfo info = detail::make_class_info<T>();
    return info;
}

}  // namespace dero::transfer

// Declares a transfer class of a unit: its JSON type and its members in order.
// Use at namespace dero::transfer scope, right after the struct.
#define DERO_TRANSFER_CLASS(Unit, Class, ...)                                \
    BOOST_DESCRIBE_STRUCT(Class, (), (__VA_ARGS__))                          \
    template <>                                                              \
    inline constexpr std::string_view type_name_v<Class> = #Unit "." #Class; \
    static_assert(::dero::transfer::detail::all_members_listed<Class>(),     \
                  #Class ": every member must be listed in DERO_TRANSFER_CLASS, in order");
