// The password routine: what a typed password is stored as, which
// characters count, the data folder's password key and the administrator
// password setting.
#include "shell/Passwords.h"

#include "data/DataError.h"
#include "platform/IniFile.h"
#include "security_fixture.h"
#include "support/QtPrinting.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::shell;

namespace {

QByteArray fixedKey()
{
    QByteArray key;
    for (int i = 0; i < 32; ++i)
        key.append(char(i));
    return key;
}

QString enc(const QString& password)
{
    return GetEncryptedPassword(password, fixedKey());
}

struct SameStoredForm {
    const char* typed;
    const char* sameAs;
    const char* why;
};

} // namespace

TEST(PasswordRoutine, CharactersThatDoNotCountAreDropped)
{
    const SameStoredForm cases[] = {
        {"ab cd", "abcd", "a blank adds nothing"},
        {"ab-cd", "abcd", "a hyphen adds nothing"},
        {" tul-vex ", "tulvex", "blanks and hyphen around and inside"},
        {"abcdefghijklmnop", "abcdefghijklmno", "16 allowed characters count as the first 15"},
        {"abcdefghijklmnoXYZ", "abcdefghijklmno", "only the first 15 count"},
        {"ab cdefghijklmnoP", "abcdefghijklmn", "a blank within the first 15 uses up a place"},
        {"p\u00e4ss", "pss", "letters outside a-z add nothing"},
        {"x.y", "xy", "a full stop adds nothing"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(enc(QString::fromUtf8(c.typed)), enc(QString::fromUtf8(c.sameAs))) << c.why;
}

TEST(PasswordRoutine, StoredFormIsFifteenLettersAndDigitsOrEmpty)
{
    const QRegularExpression lettersAndDigits("^[A-Za-z0-9]{15}$");
    for (const QString typed : {"a", "tulvex", "ABC_123", "abcdefghijklmnopqrstuvwxyz", "_"}) {
        const QString stored = enc(typed);
        EXPECT_TRUE(lettersAndDigits.match(stored).hasMatch()) << typed.toStdString() << " -> " << stored.toStdString();
    }
    EXPECT_EQ(enc(""), "");
    EXPECT_EQ(enc(" - . "), "") << "nothing allowed typed is stored as the empty text";
}

TEST(PasswordRoutine, DifferentPasswordsAndKeysGiveDifferentForms)
{
    EXPECT_NE(enc("abc"), enc("Abc")) << "letter case counts";
    EXPECT_NE(enc("abc"), enc("abd"));
    EXPECT_NE(enc("abc"), enc("abc_"));
    EXPECT_NE(enc("tulvex"), "tulvex") << "the password is not kept in the clear";
    QByteArray otherKey = fixedKey();
    otherKey[0] = 'x';
    EXPECT_NE(GetEncryptedPassword("abc", otherKey), enc("abc"));
}

TEST(PasswordRoutine, KnownStoredForms)
{
    // Worked out independently (PBKDF2-HMAC-SHA256, 10000 rounds, the key
    // as salt, the first 15 base-62 digits of the hash taken from the low
    // end).  Every lane must keep computing exactly these.
    EXPECT_EQ(enc("tulvex"), "fy8xtCaconDyE71");
    EXPECT_EQ(enc("abc"), "NjIjGykU6tH8QFL");
}

TEST(PasswordRoutine, CheckPWordChars)
{
    const struct {
        const char* text;
        bool allowed;
    } cases[] = {
        {"", true},
        {"abcXYZ019_", true},
        {"tulvex", true},
        {"a.b", false},
        {"a b", false},
        {"a-b", false},
        {"caf\u00e9", false},
        {".", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckPWordChars(QString::fromUtf8(c.text)), c.allowed) << c.text;
}

TEST(PasswordKey, CreatedOnceInTheDataFolderAndUsedByEveryCall)
{
    brindle::testing::ShellLane lane;
    const QString keyPath = lane.dataDir + "/Vuxpword.key";
    ASSERT_FALSE(QFile::exists(keyPath));
    const QString stored = GetEncryptedPassword("tulvex");
    ASSERT_TRUE(QFile::exists(keyPath)) << "made by the first password enciphered";
    const QByteArray key = passwordKey(lane.dataDir);
    EXPECT_EQ(key.size(), 32);
    EXPECT_EQ(GetEncryptedPassword("tulvex"), stored) << "the same on every call";
    EXPECT_EQ(GetEncryptedPassword("tulvex", key), stored) << "the data folder's key";
    EXPECT_EQ(QDir(lane.dataDir).entryList(QDir::Files | QDir::Hidden).filter("key").size(), 1)
        << "nothing left beside the key";

    brindle::testing::ShellLane otherShop;
    EXPECT_NE(GetEncryptedPassword("tulvex"), stored) << "another data folder has its own key";
}

TEST(PasswordKey, AKeyAlreadyThereIsKeptWhateverTheLetterCase)
{
    brindle::testing::ShellLane lane;
    QFile file(lane.dataDir + "/VUXPWORD.KEY");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(fixedKey().toHex() + "\r\n");
    file.close();
    EXPECT_EQ(GetEncryptedPassword("abc"), enc("abc"));
    EXPECT_FALSE(QFile::exists(lane.dataDir + "/Vuxpword.key"));
}

TEST(PasswordKey, ADamagedKeyIsAnErrorNotANewKey)
{
    brindle::testing::ShellLane lane;
    QFile file(lane.dataDir + "/Vuxpword.key");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("0011zz\n");
    file.close();
    EXPECT_THROW(GetEncryptedPassword("abc"), data::DataError);
    EXPECT_EQ(GetEncryptedPassword(""), "") << "nothing to encipher needs no key";
}

TEST(AdminPassword, SettingInTheProgramFolderWithTulvexAsDefault)
{
    brindle::testing::ShellLane lane;
    EXPECT_EQ(adminPassword(), "tulvex") << "no brindle.ini";
    platform::IniFile ini(lane.programDir + "/brindle.ini");
    const struct {
        const char* value;
        const char* expected;
    } cases[] = {
        {"s3cret_Pw", "s3cret_Pw"},
        {"", "tulvex"},
        {"two words", "tulvex"},
        {"abcdefghijklmnop", "tulvex"},
        {"abcdefghijklmno", "abcdefghijklmno"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(ini.writeString("Security", "AdminPassword", c.value));
        EXPECT_EQ(adminPassword(), c.expected) << c.value;
    }
}
