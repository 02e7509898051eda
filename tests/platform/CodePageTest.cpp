#include "platform/CodePage.h"

#include <gtest/gtest.h>

using namespace brindle::platform;

namespace {

struct Case {
    const char* name;
    std::string cp1252;
    std::string utf8;
};

// Each row converts both ways.
const Case kCases[] = {
    {"ascii", "Cash 12.50", "Cash 12.50"},
    {"empty", "", ""},
    {"euro", "\x80", "\xE2\x82\xAC"},
    {"smart quotes", "\x93Hi\x94", "\xE2\x80\x9CHi\xE2\x80\x9D"},
    {"en dash and ellipsis", "a\x96z\x85", "a\xE2\x80\x93z\xE2\x80\xA6"},
    {"latin-1 range", "Caf\xE9 \xA3 \xFF", "Caf\xC3\xA9 \xC2\xA3 \xC3\xBF"},
    {"trademark and S caron", "\x99\x8A", "\xE2\x84\xA2\xC5\xA0"},
    {"Y diaeresis 0x9F", "\x9F", "\xC5\xB8"},
    {"undefined byte keeps C1 value", "\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
    {"nul inside", std::string("a\0b", 3), std::string("a\0b", 3)},
};

} // namespace

TEST(CodePage, ConvertsEachTableCaseBothWays)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cp1252::toUtf8(c.cp1252), c.utf8);
        bool lossless = false;
        EXPECT_EQ(cp1252::fromUtf8(c.utf8, &lossless), c.cp1252);
        EXPECT_TRUE(lossless);
        const QString q = cp1252::decode(QByteArrayView(c.cp1252.data(), qsizetype(c.cp1252.size())));
        EXPECT_EQ(q, QString::fromUtf8(c.utf8.data(), qsizetype(c.utf8.size())));
        EXPECT_EQ(cp1252::encode(q), QByteArray(c.cp1252.data(), qsizetype(c.cp1252.size())));
    }
}

TEST(CodePage, EveryByteRoundTrips)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(char(b));
    EXPECT_EQ(cp1252::fromUtf8(cp1252::toUtf8(all)), all);
    EXPECT_EQ(cp1252::encode(cp1252::decode(QByteArrayView(all.data(), 256))),
              QByteArray(all.data(), 256));
}

TEST(CodePage, UnmappableAndMalformedInputBecomesQuestionMark)
{
    struct Bad {
        const char* name;
        std::string utf8;
        std::string cp1252;
    };
    const Bad bad[] = {
        {"CJK", "x\xE4\xB8\xADy", "x?y"},
        {"emoji (4 bytes)", "\xF0\x9F\x98\x80!", "?!"},
        {"C1 control without a byte", "\xC2\x80", "?"},
        {"lone continuation", "a\x80" "b", "a?b"},
        {"truncated sequence at end", "a\xE2\x82", "a??"},
        {"overlong slash", "\xC0\xAF", "??"},
        {"surrogate encoded", "\xED\xA0\x80", "???"},
    };
    for (const Bad& c : bad) {
        SCOPED_TRACE(c.name);
        bool lossless = true;
        EXPECT_EQ(cp1252::fromUtf8(c.utf8, &lossless), c.cp1252);
        EXPECT_FALSE(lossless);
    }
    bool lossless = true;
    EXPECT_EQ(cp1252::encode(QString::fromUtf8("\xF0\x9F\x98\x80" "a"), &lossless), QByteArray("?a"));
    EXPECT_FALSE(lossless);
}
