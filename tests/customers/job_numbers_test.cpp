// The job card's numbers as pure rules: the successor of the last job
// number, the keys built from the job code, the bar code with its check
// digit, and which contact a job shows.
#include "customers/jobs/JobNumbers.h"

#include <gtest/gtest.h>

#include <random>

using namespace brindle::customers::jobs;

namespace job_numbers_test {

TEST(JobNumbers, SuccessorOfTheLastJobNumber)
{
    const struct {
        const char* last;
        const char* next;
    } cases[] = {
        // The rule as it stands.
        {"", "1"}, {"0", "1"}, {"5", "6"}, {"A", "B"}, {"9", "10"}, {"Z", "AA"}, {"99", "100"}, {"AZ", "BA"},
        {"BZ", "CA"}, {"CZ", "DA"}, {"DZ", "EA"}, {"12", "13"}, {"AB", "AC"}, {"100", "101"}, {"A12", "A13"},
        {" 4 ", "5"},
        // Carries where the next character code would be no digit or letter.
        {"19", "20"}, {"A9", "B0"}, {"EZ", "FA"}, {"109", "110"}, {"199", "200"}, {"999", "1000"}, {"ZZ", "AAA"},
        {"9Z", "10A"}, {"z", "aa"},
        // Other characters step without a carry.
        {"-", "."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nextJobNumber(QString::fromLatin1(c.last)), QString::fromLatin1(c.next)) << '"' << c.last << '"';
}

TEST(JobNumbers, JobCodeAndItsKeys)
{
    EXPECT_EQ(jobCode(" SMITH ", nextJobNumber("4")), "SMITH-5");
    EXPECT_EQ(jobLink("SMITH-5", 1), "SMITH-5-1-0");
    EXPECT_EQ(jobLinkCode(1), "1-0");
    EXPECT_EQ(jobLinkCode(12), "12-0");
    EXPECT_EQ(jobInvClient("SMITH-5", "SMITH"), "SMITH-5-SMITH");
    EXPECT_EQ(jobInvClient("SMITH-5", ""), "SMITH-5-");
}

// The EAN-13 check written apart from the code under test: weights 1 and 3
// from the left over all 13 digits must sum to a multiple of 10.
bool validEan13(const QString& code)
{
    if (code.size() != 13)
        return false;
    int sum = 0;
    for (int i = 0; i < 13; ++i) {
        if (!code[i].isDigit())
            return false;
        sum += code[i].digitValue() * (i % 2 == 0 ? 1 : 3);
    }
    return sum % 10 == 0;
}

TEST(JobNumbers, CheckDigit)
{
    EXPECT_EQ(GetModulo10("400638133393"), 1);    // 4006381333931
    EXPECT_EQ(GetModulo10("590123412345"), 7);    // 5901234123457
    EXPECT_EQ(GetModulo10("000000000000"), 0);
    EXPECT_EQ(GetModulo10("7"), 9);               // 7 x 3 = 21
    EXPECT_EQ(GetModulo10(""), -1);
    EXPECT_EQ(GetModulo10("12a4"), -1);
}

TEST(JobNumbers, EveryDrawnBarCodeIsAValidEan13)
{
    std::mt19937 random(20261215);
    for (int i = 0; i < 20000; ++i) {
        const QString code = drawJobBarCode(random);
        ASSERT_TRUE(validEan13(code)) << code.toStdString();
    }
}

TEST(JobNumbers, ShortDrawsAreFilledToTwelveDigitsBeforeTheirCheckDigit)
{
    const struct {
        int32_t n;
        const char* code;
    } cases[] = {
        {0, "0000000000000"},            // "0" filled to 12 zeros
        {1, "1000000000009"},            // 1000: 4 digits
        {-1, "1000000000009"},           // -1000 made positive
        {123456, "1234560000005"},       // 9 digits: "000" appended as before
        {1234567, "1234567000008"},      // 10 digits: "00"
        {2147483, "2147483000009"},
        {-1076661305, "1375486296001"},  // the lowest draw wraps round
        {333404102, "1603347088008"},    // the highest draw wraps round
    };
    for (const auto& c : cases) {
        const QString code = jobBarCodeOf(c.n);
        EXPECT_TRUE(validEan13(code)) << c.n << ' ' << code.toStdString();
        EXPECT_EQ(code, QString::fromLatin1(c.code)) << c.n;
    }
}

TEST(JobNumbers, ContactShownThroughTheLink)
{
    const std::vector<ContactOfJob> contacts = {{"C1", "Ann", "Lee"}, {"C2", "Bob", "Hay"}};
    // No link row: no contact.
    ShownJobContact s = shownJobContact(std::nullopt, contacts);
    EXPECT_TRUE(s.name.isEmpty());
    EXPECT_FALSE(s.dropLink);
    // A link to a contact: its name.
    s = shownJobContact(JobContactLinkRow{"C2"}, contacts);
    EXPECT_EQ(s.name, "Bob Hay");
    EXPECT_EQ(s.contCode, "C2");
    EXPECT_FALSE(s.dropLink);
    // A link to a deleted contact: none shown, the row goes.
    s = shownJobContact(JobContactLinkRow{"C9"}, contacts);
    EXPECT_TRUE(s.name.isEmpty());
    EXPECT_TRUE(s.dropLink);
    // An empty code in the row names no contact.
    s = shownJobContact(JobContactLinkRow{""}, contacts);
    EXPECT_TRUE(s.dropLink);
}

} // namespace job_numbers_test
