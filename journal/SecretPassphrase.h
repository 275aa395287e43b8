// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QStringView>

#include <cstddef>

namespace journal {

// A journal's passphrase from where it is typed (the terminal, standard input, a dialog's field) to the key
// derivation that uses it. Its bytes live only here and are wiped when it goes, when it is moved from and when its
// buffer grows, so that no way through the program leaves them behind; it never turns into a QString or a QByteArray.
//
//     SecretPassphrase typed = SecretPassphrase::fromText(field->text());
//     JournalReader::open(path, typed); // the bytes are wiped when typed goes
class SecretPassphrase {
public:
    SecretPassphrase() = default;
    // A copy of bytes; bytes themselves stay the caller's.
    explicit SecretPassphrase(QByteArrayView bytes);
    // The UTF-8 of text, encoded straight into the holder.
    static SecretPassphrase fromText(QStringView text);

    ~SecretPassphrase();
    SecretPassphrase(SecretPassphrase&& other) noexcept;
    SecretPassphrase& operator=(SecretPassphrase&& other) noexcept;
    SecretPassphrase(const SecretPassphrase&) = delete;
    SecretPassphrase& operator=(const SecretPassphrase&) = delete;

    void append(char byte);
    // Drops the last byte (a line's carriage return); nothing when empty.
    void dropLast();

    QByteArrayView bytes() const { return {data_, static_cast<qsizetype>(size_)}; }
    bool isEmpty() const { return size_ == 0; }
    bool operator==(const SecretPassphrase& other) const;

    // Called with a holder's whole buffer right after it was wiped and before it is released: what a test inspects.
    using WipeWitness = void (*)(const char* buffer, std::size_t size);
    static void setWipeWitness(WipeWitness witness);

private:
    void reserve(std::size_t capacity);
    void release();

    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

} // namespace journal
