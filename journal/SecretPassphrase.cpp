// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/SecretPassphrase.h"

#include <QStringEncoder>

#include <sodium.h>

#include <algorithm>
#include <atomic>
#include <utility>

namespace journal {

namespace {

// Keeps the passphrase in one heap buffer that is zeroed before it is freed. Room is made by
// reserve(), which copies the bytes into a larger buffer and gives up the old one through
// release(), where the destructor and move assignment end too. A move hands over the pointer and
// leaves the source empty. The witness is shared by all holders, and atomic because they may live
// on different threads.
std::atomic<SecretPassphrase::WipeWitness> wipeWitness{nullptr};

// Enough for a passphrase typed by hand without growing, so that a line read byte by byte is rarely moved.
constexpr std::size_t FirstCapacity = 256;

} // namespace

SecretPassphrase::SecretPassphrase(QByteArrayView bytes) {
    reserve(static_cast<std::size_t>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), data_);
    size_ = static_cast<std::size_t>(bytes.size());
}

SecretPassphrase SecretPassphrase::fromText(QStringView text) {
    SecretPassphrase passphrase;
    if (text.isEmpty()) {
        return passphrase;
    }
    QStringEncoder toUtf8(QStringEncoder::Utf8);
    // requiredSpace() is an upper bound, so the encoder cannot run past the buffer; the real size
    // comes from where it stopped, 2 for a single "é".
    passphrase.reserve(static_cast<std::size_t>(toUtf8.requiredSpace(text.size())));
    const char* end = toUtf8.appendToBuffer(passphrase.data_, text);
    passphrase.size_ = static_cast<std::size_t>(end - passphrase.data_);
    return passphrase;
}

SecretPassphrase::~SecretPassphrase() {
    release();
}

SecretPassphrase::SecretPassphrase(SecretPassphrase&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

SecretPassphrase& SecretPassphrase::operator=(SecretPassphrase&& other) noexcept {
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
}

void SecretPassphrase::append(char byte) {
    if (size_ == capacity_) {
        // The maximum also covers an empty holder, whose doubled capacity would still be 0; after
        // that it grows from 256 to 512 and on.
        reserve(std::max(FirstCapacity, capacity_ * 2));
    }
    data_[size_++] = byte;
}

void SecretPassphrase::dropLast() {
    if (size_ > 0) {
        data_[--size_] = '\0';
    }
}

bool SecretPassphrase::operator==(const SecretPassphrase& other) const {
    // The comparison takes the same time wherever the bytes differ; two empty holders skip it,
    // since their buffers may be null.
    return size_ == other.size_ && (size_ == 0 || sodium_memcmp(data_, other.data_, size_) == 0);
}

void SecretPassphrase::setWipeWitness(WipeWitness witness) {
    wipeWitness = witness;
}

// The old buffer is wiped before it goes, so growing leaves no copy behind.
void SecretPassphrase::reserve(std::size_t capacity) {
    if (capacity <= capacity_) {
        return;
    }
    char* grown = new char[capacity];
    std::copy_n(data_, size_, grown);
    // Kept aside because release() sets size_ to 0.
    const std::size_t size = size_;
    release();
    data_ = grown;
    size_ = size;
    capacity_ = capacity;
}

void SecretPassphrase::release() {
    if (data_ == nullptr) {
        return;
    }
    // The whole capacity is wiped, not just size_, with a call the compiler may not drop as a dead
    // store before delete.
    sodium_memzero(data_, capacity_);
    if (const WipeWitness witness = wipeWitness) {
        witness(data_, capacity_);
    }
    delete[] data_;
    data_ = nullptr;
    size_ = 0;
    capacity_ = 0;
}

} // namespace journal
