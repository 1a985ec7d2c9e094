// Takes typed values off the front of a fuzz input; what is left is the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

class FuzzInput {
  public:
    FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    template <typename T>
    T Take() {
        T value{};
        const size_t n = size_ < sizeof(T) ? size_ : sizeof(T);
        std::memcpy(&value, data_, n);
        data_ += n;
        size_ -= n;
        return value;
    }
    // A small number, for sizes and ranges: mostly near the interesting limits.
    int32_t TakeNumber() {
        const auto kind = Take<uint8_t>();
        if (kind < 200) return static_cast<int32_t>(kind) - 8;
        return Take<int32_t>();
    }
    std::string Rest() const { return std::string(reinterpret_cast<const char*>(data_), size_); }

  private:
    const uint8_t* data_;
    size_t size_;
};
