#pragma once
// Bytes of a picture file in memory, as the readers of the formats take
// them, whoever holds them.

#include <cstddef>
#include <vector>

namespace Norvo::Pictures::Detail {

class ByteView {
public:
    ByteView(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}
    ByteView(const std::vector<unsigned char>& bytes) : data_(bytes.data()), size_(bytes.size()) {}

    const unsigned char* data() const { return data_; }
    std::size_t size() const { return size_; }
    unsigned char operator[](std::size_t i) const { return data_[i]; }

private:
    const unsigned char* data_;
    std::size_t size_;
};

} // namespace Norvo::Pictures::Detail
