#pragma once
// The test host's typed property store: every property a host object offers
// is declared with its type and dimension before the plug-in sees it, and the
// property suite answers with the standard's statuses (unknown property,
// wrong type, bad index, bad handle).

#include "plugins/ofx/ofx_api.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Norvo::OfxTest {

enum class ValueType { Pointer, String, Double, Int };

class PropertySet {
public:
    PropertySet();
    ~PropertySet();
    PropertySet(const PropertySet& other);
    PropertySet& operator=(const PropertySet&) = delete;

    // Declares a property; dimension 0 means any number of values.
    // Starting values: strings, doubles, ints or nulls by type.
    PropertySet& defineString(const std::string& name, int dimension, std::vector<std::string> values = {});
    PropertySet& defineDouble(const std::string& name, int dimension, std::vector<double> values = {});
    PropertySet& defineInt(const std::string& name, int dimension, std::vector<int> values = {});
    PropertySet& definePointer(const std::string& name, int dimension, std::vector<void*> values = {});

    OfxPropertySetHandle handle() const;
    // The live set behind a handle, or null.
    static PropertySet* from(OfxPropertySetHandle handle);
    static const OfxPropertySuiteV1* suite();

    // Readers for tests; nothing when the property is unknown, of another
    // type or shorter.
    std::optional<std::string> string(const std::string& name, int index = 0) const;
    std::optional<double> number(const std::string& name, int index = 0) const;
    std::optional<int> integer(const std::string& name, int index = 0) const;
    std::vector<std::string> strings(const std::string& name) const;
    std::vector<double> numbers(const std::string& name) const;
    int dimension(const std::string& name) const; // -1 when unknown
    bool has(const std::string& name) const;

    // The suite's operations (also used by the host itself).
    OfxStatus set(const std::string& name, int index, ValueType type, const void* value);
    OfxStatus get(const std::string& name, int index, ValueType type, void* value) const;
    OfxStatus reset(const std::string& name);
    OfxStatus dimensionOf(const std::string& name, int* count) const;

private:
    struct Property {
        ValueType type;
        int dimension;
        std::vector<std::string> strings;
        std::vector<double> doubles;
        std::vector<int> ints;
        std::vector<void*> pointers;
        std::size_t size() const;
        void resize(std::size_t n);
    };
    Property& declare(const std::string& name, ValueType type, int dimension);
    template <typename T>
    PropertySet& define(const std::string& name, ValueType type, int dimension, const std::vector<T>& values,
                        std::vector<T> Property::*member);

    mutable std::mutex mutex_;
    std::map<std::string, Property> props_;
    std::map<std::string, Property> defaults_;
};

} // namespace Norvo::OfxTest
