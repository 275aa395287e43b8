// SPDX-License-Identifier: GPL-3.0-or-later
// The holder of a journal's passphrase: every buffer that held its bytes is zero when it is given back, whether the
// holder went, was moved from, was assigned over or grew.

#include "journal/SecretPassphrase.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using journal::SecretPassphrase;

namespace {

// The buffers handed back while it lives, as they were at that moment.
class WipedBuffers {
public:
    // The list is static and outlives each object, so what an earlier one recorded is cleared
    // before the witness is set.
    WipedBuffers() {
        seen().clear();
        // The contents are copied during the call, before the memory is gone. The size is passed
        // on because a string made from the pointer alone would end at the first zero byte.
        SecretPassphrase::setWipeWitness(
            [](const char* buffer, std::size_t size) { seen().emplace_back(buffer, size); });
    }
    ~WipedBuffers() { SecretPassphrase::setWipeWitness(nullptr); }
    // There is one witness for the whole class, and a copy's destructor would remove it while the
    // first object still counts on it.
    WipedBuffers(const WipedBuffers&) = delete;
    WipedBuffers& operator=(const WipedBuffers&) = delete;

    const std::vector<std::string>& buffers() const { return seen(); }
    // This is also true when no buffer was recorded, so the test checks the number of buffers as
    // well.
    bool allZero() const {
        return std::all_of(seen().begin(), seen().end(), [](const std::string& buffer) {
            return std::all_of(buffer.begin(), buffer.end(), [](char byte) { return byte == '\0'; });
        });
    }

private:
    static std::vector<std::string>& seen() {
        static std::vector<std::string> buffers;
        return buffers;
    }
};

const QByteArray Typed = "correct horse battery staple";

TEST(SecretPassphrase, EveryBufferThatHeldTheBytesIsZeroWhenGivenBack) {
    struct Way {
        const char* name;
        std::function<void()> use;
        std::size_t buffers; // handed back in all
    };
    const std::vector<Way> ways = {
        {"destroyed", [] { const SecretPassphrase held(Typed); }, 1},
        {"moved from, then both destroyed",
         [] {
             SecretPassphrase held(Typed);
             // The buffer changes hands without being copied, so two holders give back one buffer
             // between them.
             const SecretPassphrase taken(std::move(held));
             EXPECT_TRUE(held.isEmpty());
             EXPECT_EQ(held.bytes().data(), nullptr);
             EXPECT_EQ(taken.bytes(), Typed);
         },
         1},
        {"assigned over, its own bytes first",
         [] {
             SecretPassphrase held(Typed);
             SecretPassphrase other(QByteArrayView("another passphrase"));
             // The first buffer is given back here; the second passes to held and is given back
             // when held goes.
             held = std::move(other);
             EXPECT_TRUE(other.isEmpty());
             EXPECT_EQ(held.bytes(), QByteArrayView("another passphrase"));
         },
         2},
        {"grown byte by byte past its first buffer",
         [] {
             SecretPassphrase held;
             // A thousand bytes do not fit in 256 or 512, so the holder grows twice, and each
             // buffer left behind has to be wiped after its bytes are copied on.
             for (int i = 0; i < 1000; ++i) {
                 held.append('x');
             }
             EXPECT_EQ(held.bytes(), QByteArray(1000, 'x'));
         },
         3}, // of 256, 512 and 1024 bytes, the last when it goes
        {"made from a field's text",
         [] {
             // The text has 14 characters but takes 27 bytes in UTF-8, since each Cyrillic letter
             // takes two.
             const SecretPassphrase held = SecretPassphrase::fromText(QStringLiteral("пароль журнала"));
             EXPECT_EQ(held.bytes(), QStringLiteral("пароль журнала").toUtf8());
         },
         1},
    };
    for (const Way& way : ways) {
        // The witness is in place before the holders exist, and they are local to the way, so they
        // are gone before the buffers are counted.
        const WipedBuffers wiped;
        way.use();
        EXPECT_EQ(wiped.buffers().size(), way.buffers) << way.name;
        EXPECT_TRUE(wiped.allZero()) << way.name;
    }
}

TEST(SecretPassphrase, ComparesTheBytesAndDropsALastCarriageReturn) {
    SecretPassphrase typed;
    for (const char byte : QByteArray("pass\r")) {
        typed.append(byte);
    }
    typed.dropLast();
    EXPECT_TRUE(typed == SecretPassphrase(QByteArrayView("pass")));
    // One text differs only in its last byte and the next only in length, so neither a compared
    // beginning nor an equal size is enough.
    EXPECT_FALSE(typed == SecretPassphrase(QByteArrayView("pasS")));
    EXPECT_FALSE(typed == SecretPassphrase(QByteArrayView("pass ")));
    EXPECT_TRUE(SecretPassphrase() == SecretPassphrase(QByteArrayView("")));
    SecretPassphrase empty;
    // Dropping from an empty holder is allowed and leaves it empty.
    empty.dropLast();
    EXPECT_TRUE(empty.isEmpty());
}

} // namespace
