#include <gtest/gtest.h>

#include <set>
#include <string>

#include "transfer/catalogue.hpp"

namespace dero::transfer {
namespace {

void collect(const ClassInfo& cls, std::set<const ClassInfo*>& seen) {
    if (!seen.insert(&cls).second) {
        return;
    }
    for (const FieldInfo& f : cls.fields) {
        if (f.kind == FieldInfo::Kind::Array) {
            collect(f.element_class(), seen);
        }
    }
}

// JSON order is the order of DERO_TRANSFER_CLASS; it must be the order of the
// struct too, and every class must be found by its JSON type.
TEST(TransferClasses, ListedInDeclarationOrderAndFoundByType) {
    std::set<const ClassInfo*> all;
    for (const ClassInfo* root : list_classes()) {
        collect(*root, all);
    }
    for (const ClassInfo* cls : all) {
        SCOPED_TRACE(std::string(cls->type_name));
        for (std::size_t i = 1; i < cls->fields.size(); ++i) {
            EXPECT_LT(cls->fields[i - 1].offset, cls->fields[i].offset) << cls->fields[i].name;
        }
        EXPECT_EQ(find_class(cls->type_name), cls);
    }
    EXPECT_EQ(list_classes().size(), 55u);
}

}  // namespace
}  // namespace dero::transfer
