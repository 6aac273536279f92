/*
 * Backs the OFX property suite with typed, named property stores. Each PropertySet enters a
 * process-wide live set on construction and leaves it on destruction. Every suite callback first
 * turns its handle into a set through that registry, answering bad handle for any address not in
 * it. The array callbacks loop over the single-value ones, and all reads and writes then run under
 * the set's own mutex. Each define records both the value and a default snapshot that the reset
 * callback restores.
 */
#include "property_set.h"

#include <algorithm>
#include <set>

namespace Norvo::OfxTest {
namespace {

using namespace Norvo::OFX::Api;

// Every live set, so that a stale or foreign handle is answered with the
// bad-handle status instead of being used.
std::mutex& liveMutex()
{
    // A function-local static, so the mutex exists before any set is built, even one constructed
    // during static initialisation.
    static std::mutex m;
    return m;
}

std::set<const PropertySet*>& live()
{
    static std::set<const PropertySet*> s;
    return s;
}

PropertySet* checked(OfxPropertySetHandle h) { return PropertySet::from(h); }

template <ValueType T, typename V>
OfxStatus setOne(OfxPropertySetHandle h, const char* name, int index, V value)
{
    // value is passed by address, so a string arrives at set() as a pointer to the const char*,
    // matching the cast there.
    PropertySet* p = checked(h);
    if (!p)
        return StatErrBadHandle;
    // A null name is reported as an unknown property, not a bad handle.
    if (!name)
        return StatErrUnknown;
    return p->set(name, index, T, &value);
}

template <ValueType T, typename V>
OfxStatus getOne(OfxPropertySetHandle h, const char* name, int index, V* value)
{
    PropertySet* p = checked(h);
    if (!p)
        return StatErrBadHandle;
    // A null output pointer is treated like an unknown property.
    if (!name || !value)
        return StatErrUnknown;
    return p->get(name, index, T, value);
}

template <ValueType T, typename V>
OfxStatus setMany(OfxPropertySetHandle h, const char* name, int count, const V* values)
{
    // Stops at the first failing index, leaving earlier ones written: e.g. count 3 on a
    // dimension-2 property sets indices 0 and 1, then returns StatErrBadIndex.
    for (int i = 0; i < count; ++i)
        if (const OfxStatus s = setOne<T>(h, name, i, values[i]); s != StatOK)
            return s;
    return StatOK;
}

template <ValueType T, typename V>
OfxStatus getMany(OfxPropertySetHandle h, const char* name, int count, V* values)
{
    // Reads likewise stop at the first failure, with earlier outputs already filled.
    for (int i = 0; i < count; ++i)
        if (const OfxStatus s = getOne<T>(h, name, i, values + i); s != StatOK)
            return s;
    return StatOK;
}

// The lambdas follow the suite's slot order: four setters, four array setters, four getters, four
// array getters, then reset and get-dimension.
const OfxPropertySuiteV1 g_suite = {
    [](OfxPropertySetHandle h, const char* n, int i, void* v) { return setOne<ValueType::Pointer>(h, n, i, v); },
    [](OfxPropertySetHandle h, const char* n, int i, const char* v) {
        return setOne<ValueType::String>(h, n, i, v);
    },
    [](OfxPropertySetHandle h, const char* n, int i, double v) { return setOne<ValueType::Double>(h, n, i, v); },
    [](OfxPropertySetHandle h, const char* n, int i, int v) { return setOne<ValueType::Int>(h, n, i, v); },
    [](OfxPropertySetHandle h, const char* n, int c, void* const* v) {
        return setMany<ValueType::Pointer>(h, n, c, v);
    },
    [](OfxPropertySetHandle h, const char* n, int c, const char* const* v) {
        return setMany<ValueType::String>(h, n, c, v);
    },
    [](OfxPropertySetHandle h, const char* n, int c, const double* v) {
        return setMany<ValueType::Double>(h, n, c, v);
    },
    [](OfxPropertySetHandle h, const char* n, int c, const int* v) { return setMany<ValueType::Int>(h, n, c, v); },
    [](OfxPropertySetHandle h, const char* n, int i, void** v) { return getOne<ValueType::Pointer>(h, n, i, v); },
    [](OfxPropertySetHandle h, const char* n, int i, char** v) { return getOne<ValueType::String>(h, n, i, v); },
    [](OfxPropertySetHandle h, const char* n, int i, double* v) { return getOne<ValueType::Double>(h, n, i, v); },
    [](OfxPropertySetHandle h, const char* n, int i, int* v) { return getOne<ValueType::Int>(h, n, i, v); },
    [](OfxPropertySetHandle h, const char* n, int c, void** v) { return getMany<ValueType::Pointer>(h, n, c, v); },
    [](OfxPropertySetHandle h, const char* n, int c, char** v) { return getMany<ValueType::String>(h, n, c, v); },
    [](OfxPropertySetHandle h, const char* n, int c, double* v) { return getMany<ValueType::Double>(h, n, c, v); },
    [](OfxPropertySetHandle h, const char* n, int c, int* v) { return getMany<ValueType::Int>(h, n, c, v); },
    [](OfxPropertySetHandle h, const char* n) {
        PropertySet* p = checked(h);
        // A null name is looked up as empty, so it answers unknown.
        return p ? p->reset(n ? n : "") : OfxStatus(StatErrBadHandle);
    },
    [](OfxPropertySetHandle h, const char* n, int* count) {
        PropertySet* p = checked(h);
        if (!p)
            return OfxStatus(StatErrBadHandle);
        return p->dimensionOf(n ? n : "", count);
    },
};

} // namespace

std::size_t PropertySet::Property::size() const
{
    switch (type) {
    case ValueType::String: return strings.size();
    case ValueType::Double: return doubles.size();
    case ValueType::Int: return ints.size();
    case ValueType::Pointer: return pointers.size();
    }
    // Reached only for a value outside the four enumerators.
    return 0;
}

void PropertySet::Property::resize(std::size_t n)
{
    switch (type) {
    case ValueType::String: strings.resize(n); break;
    case ValueType::Double: doubles.resize(n); break;
    case ValueType::Int: ints.resize(n); break;
    case ValueType::Pointer: pointers.resize(n); break;
    }
}

PropertySet::PropertySet()
{
    std::lock_guard<std::mutex> lock(liveMutex());
    // Registered so the suite accepts this set's handle.
    live().insert(this);
}

PropertySet::PropertySet(const PropertySet& other)
{
    {
        std::lock_guard<std::mutex> lock(other.mutex_);
        // Values and defaults are copied under the source's lock; the new set keeps its own fresh
        // mutex and registers its own address, so its handle differs from the source's.
        props_ = other.props_;
        defaults_ = other.defaults_;
    }
    std::lock_guard<std::mutex> lock(liveMutex());
    live().insert(this);
}

PropertySet::~PropertySet()
{
    std::lock_guard<std::mutex> lock(liveMutex());
    // After this the handle is refused by every suite callback.
    live().erase(this);
}

OfxPropertySetHandle PropertySet::handle() const
{
    // The handle is just the set's address; const_cast lets const holders give out a handle the
    // suite may write through.
    return reinterpret_cast<OfxPropertySetHandle>(const_cast<PropertySet*>(this));
}

PropertySet* PropertySet::from(OfxPropertySetHandle handle)
{
    auto* p = reinterpret_cast<PropertySet*>(handle);
    std::lock_guard<std::mutex> lock(liveMutex());
    // Only membership is tested, so an unregistered address is never dereferenced.
    return live().count(p) ? p : nullptr;
}

const OfxPropertySuiteV1* PropertySet::suite() { return &g_suite; }

PropertySet::Property& PropertySet::declare(const std::string& name, ValueType type, int dimension)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Any existing property of this name is replaced and its values lost; dimension 0 leaves the
    // storage empty and growable, a positive one presizes it with default values.
    Property& p = props_[name];
    p = Property{type, dimension, {}, {}, {}, {}};
    if (dimension > 0)
        p.resize(static_cast<std::size_t>(dimension));
    return p;
}

template <typename T>
PropertySet& PropertySet::define(const std::string& name, ValueType type, int dimension,
                                 const std::vector<T>& values, std::vector<T> Property::*member)
{
    // declare releases the lock before returning, so it is taken again here; the reference stays
    // usable because map entries do not move.
    Property& p = declare(name, type, dimension);
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<T>& stored = p.*member;
    // Values may outnumber the dimension: defineString(name, 0, {a, b}) stores two entries. Fewer
    // fill from the start: defineDouble(name, 3, {1}) gives {1, 0, 0}.
    if (stored.size() < values.size())
        stored.resize(values.size());
    std::copy(values.begin(), values.end(), stored.begin());
    // The snapshot taken here is what reset restores.
    defaults_[name] = p;
    return *this;
}

PropertySet& PropertySet::defineString(const std::string& name, int dimension, std::vector<std::string> values)
{
    return define(name, ValueType::String, dimension, values, &Property::strings);
}

PropertySet& PropertySet::defineDouble(const std::string& name, int dimension, std::vector<double> values)
{
    return define(name, ValueType::Double, dimension, values, &Property::doubles);
}

PropertySet& PropertySet::defineInt(const std::string& name, int dimension, std::vector<int> values)
{
    return define(name, ValueType::Int, dimension, values, &Property::ints);
}

PropertySet& PropertySet::definePointer(const std::string& name, int dimension, std::vector<void*> values)
{
    return define(name, ValueType::Pointer, dimension, values, &Property::pointers);
}

OfxStatus PropertySet::set(const std::string& name, int index, ValueType type, const void* value)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = props_.find(name);
    if (it == props_.end())
        return StatErrUnknown;
    Property& p = it->second;
    // The type is fixed by define; a setter of another type gets StatErrValue.
    if (p.type != type)
        return StatErrValue;
    // A fixed dimension bounds the index. Dimension 0 allows any non-negative index and grows to
    // fit: setting index 3 on one entry gives four, with the middle two default (empty string, 0
    // or null).
    if (index < 0 || (p.dimension > 0 && index >= p.dimension))
        return StatErrBadIndex;
    if (p.size() <= static_cast<std::size_t>(index))
        p.resize(static_cast<std::size_t>(index) + 1);
    switch (type) {
    case ValueType::String: {
        const char* s = *static_cast<const char* const*>(value);
        // A null string is stored as empty.
        p.strings[index] = s ? s : "";
        break;
    }
    case ValueType::Double: p.doubles[index] = *static_cast<const double*>(value); break;
    case ValueType::Int: p.ints[index] = *static_cast<const int*>(value); break;
    case ValueType::Pointer: p.pointers[index] = *static_cast<void* const*>(value); break;
    }
    return StatOK;
}

OfxStatus PropertySet::get(const std::string& name, int index, ValueType type, void* value) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = props_.find(name);
    if (it == props_.end())
        return StatErrUnknown;
    const Property& p = it->second;
    if (p.type != type)
        return StatErrValue;
    // Reads are bounded by the stored size, not the declared dimension.
    if (index < 0 || static_cast<std::size_t>(index) >= p.size())
        return StatErrBadIndex;
    switch (type) {
    // Hands out a pointer into the stored string, good until that entry is set again, redefined or
    // reset.
    case ValueType::String: *static_cast<char**>(value) = const_cast<char*>(p.strings[index].c_str()); break;
    case ValueType::Double: *static_cast<double*>(value) = p.doubles[index]; break;
    case ValueType::Int: *static_cast<int*>(value) = p.ints[index]; break;
    case ValueType::Pointer: *static_cast<void**>(value) = p.pointers[index]; break;
    }
    return StatOK;
}

OfxStatus PropertySet::reset(const std::string& name)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = props_.find(name);
    if (it == props_.end())
        return StatErrUnknown;
    // Every property made by define has a snapshot, so at() finds it.
    it->second = defaults_.at(name);
    return StatOK;
}

OfxStatus PropertySet::dimensionOf(const std::string& name, int* count) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = props_.find(name);
    if (it == props_.end())
        return StatErrUnknown;
    // Gives the current count, which for a growable list is how many entries are set; a null count
    // still reports success.
    if (count)
        *count = static_cast<int>(it->second.size());
    return StatOK;
}

// Copies the value out; nullopt for a missing name, another type or an index past the end.
std::optional<std::string> PropertySet::string(const std::string& name, int index) const
{
    char* v = nullptr;
    if (get(name, index, ValueType::String, &v) != StatOK)
        return std::nullopt;
    return std::string(v);
}

std::optional<double> PropertySet::number(const std::string& name, int index) const
{
    double v = 0;
    if (get(name, index, ValueType::Double, &v) != StatOK)
        return std::nullopt;
    return v;
}

std::optional<int> PropertySet::integer(const std::string& name, int index) const
{
    int v = 0;
    if (get(name, index, ValueType::Int, &v) != StatOK)
        return std::nullopt;
    return v;
}

std::vector<std::string> PropertySet::strings(const std::string& name) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = props_.find(name);
    // Missing and wrongly typed properties both give an empty vector, like a defined empty list;
    // has() tells them apart.
    return it == props_.end() || it->second.type != ValueType::String ? std::vector<std::string>{}
                                                                        : it->second.strings;
}

std::vector<double> PropertySet::numbers(const std::string& name) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = props_.find(name);
    return it == props_.end() || it->second.type != ValueType::Double ? std::vector<double>{}
                                                                        : it->second.doubles;
}

int PropertySet::dimension(const std::string& name) const
{
    // -1 marks a missing property, since a real count is never negative.
    int n = -1;
    return dimensionOf(name, &n) == StatOK ? n : -1;
}

bool PropertySet::has(const std::string& name) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return props_.count(name) != 0;
}

} // namespace Norvo::OfxTest
