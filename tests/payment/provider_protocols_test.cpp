// The network EFTPOS providers' requests and reply readers, byte for byte:
// DPS XML messages, NZ EFTPOS records, NITRO and SmartLink frames and the
// SmartConnect form body and JSON answer.
#include "payment/dps/DpsProtocol.h"
#include "payment/nitro/NitroProtocol.h"
#include "payment/nzeftpos/NzEftposFiles.h"
#include "payment/smartconnect/SmartConnectProtocol.h"
#include "payment/smartlink/SmartLinkLinks.h"
#include "payment/smartlink/SmartLinkProtocol.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace brindle::payment;

namespace {
// Plain text search, so it finds only tags without attributes. In "<A>5</A>" the opening tag
// starts at 0 and is 3 long, the closing tag starts at 4, and mid(3, 1) gives "5". An absent
// element gives "(missing)", which keeps it apart from an empty one.
QByteArray between(const QByteArray& doc, const char* element)
{
    const QByteArray open = "<" + QByteArray(element) + ">";
    const qsizetype a = doc.indexOf(open);
    if (a < 0)
        return "(missing)";
    const qsizetype b = doc.indexOf("</" + QByteArray(element) + ">", a);
    return doc.mid(a + open.size(), b - a - open.size());
}
} // namespace

// The amounts are not formatted alike: a purchase of 30 is sent as "30.00", while the cash-out of
// 20 is sent as "20". A refund is passed in as a negative number and sent without its sign, since
// the element already says which way the money goes.
TEST(DpsProtocol, Requests)
{
    const QByteArray cash = dps::purchaseCashOut("M1", 1234, 30, 20);
    EXPECT_TRUE(cash.contains("<Message type=\"Transaction\" id=\"M1\">"));
    EXPECT_EQ(between(cash, "TxnRef"), "1234");
    EXPECT_EQ(between(cash, "AmountPurchase"), "30.00");
    EXPECT_EQ(between(cash, "AmountCashOut"), "20");
    EXPECT_EQ(between(dps::refund("M1", 7, -12.5), "AmountRefund"), "12.50");
    EXPECT_EQ(between(dps::enquiry("M1", QDate(2024, 3, 4)), "SettleDate"), "20240304");
    // Every request ends with the closing tag the client reads up to.
    for (const QByteArray& r : {dps::lastReceipt("M1"), dps::logon("M1"), dps::cutover("M1"), dps::button("M1", "Yes")})
        EXPECT_TRUE(r.trimmed().endsWith("</Message>")) << r.toStdString();
}

// The first half checks how messages are cut out of a stream that may break anywhere, the second
// which replies count as approvals. In the table every reply marked invalid is also marked not
// approved, whatever text it contains.
TEST(DpsProtocol, RepliesAreTakenWholeAndParsedStrictly)
{
    // Noise, then one whole message, then a second one broken off inside ACCEPTED. takeMessage
    // removes what it returns and leaves the broken tail in the buffer, so appending the rest
    // completes that second message.
    QByteArray buffer = "noise<Message><Text1>A</Text1></Message><Message><ResponseText>ACC";
    auto first = dps::takeMessage(buffer);
    ASSERT_TRUE(first);
    EXPECT_EQ(dps::parseReply(*first).text1, "A");
    EXPECT_FALSE(dps::takeMessage(buffer)) << "the second is not whole yet";
    buffer += "EPTED</ResponseText><ReCo>00</ReCo></Message>";
    auto second = dps::takeMessage(buffer);
    ASSERT_TRUE(second);
    EXPECT_TRUE(dps::approved(dps::parseReply(*second)));

    // Authorized 1 approves even when the text says DECLINED, and ReCo 00 approves whatever the
    // text is, while 76 does not. ACCEPTED in Text1 is only a line for the display and approves
    // nothing. Wrongly closed tags, a document type declaration or another root element make the
    // reply invalid.
    const struct {
        const char* doc;
        bool valid;
        bool approved;
    } cases[] = {
        {"<Message><ResponseText>DECLINED</ResponseText><Authorized>1</Authorized></Message>", true, true},
        {"<Message><ResponseText>X</ResponseText><ReCo>00</ReCo></Message>", true, true},
        {"<Message><ResponseText>X</ResponseText><ReCo>76</ReCo></Message>", true, false},
        {"<Message><Text1>ACCEPTED</Text1></Message>", true, false},
        {"<Message><ResponseText>ACCEPTED</Response></Message>", false, false},
        {"<!DOCTYPE Message [<!ENTITY a \"ACCEPTED\">]><Message><ResponseText>&a;</ResponseText></Message>", false,
         false},
        {"<!DOCTYPE Message SYSTEM \"file:///etc/passwd\"><Message><ResponseText>ACCEPTED</ResponseText></Message>",
         false, false},
        {"<Other><ResponseText>ACCEPTED</ResponseText></Other>", false, false},
    };
    for (const auto& c : cases) {
        const dps::Reply r = dps::parseReply(c.doc);
        EXPECT_EQ(r.valid, c.valid) << c.doc;
        EXPECT_EQ(dps::approved(r), c.approved) << c.doc;
    }
}

// The two flags choose the installation. The first takes Address together with XifPort. The second
// takes XmlClientPort and uses the local machine, ignoring the configured Address.
TEST(DpsProtocol, ClientConfiguration)
{
    const QByteArray xml = "<C><Address>10.1.1.5</Address><XifPort>4000</XifPort><XmlClientPort>4100</XmlClientPort></C>";
    auto eftpos = dps::readConfigText(xml, true, false);
    ASSERT_TRUE(eftpos);
    EXPECT_EQ(eftpos->address, "10.1.1.5");
    EXPECT_EQ(eftpos->port, 4000);
    auto scr = dps::readConfigText(xml, false, true);
    ASSERT_TRUE(scr);
    EXPECT_EQ(scr->address, "127.0.0.1");
    EXPECT_EQ(scr->port, 4100);
    EXPECT_FALSE(dps::readConfigText(xml, false, false)) << "no installation: no address";
    EXPECT_FALSE(dps::readConfigText("<C><Address>h</Address></C>", true, false)) << "no port";
    // 99999 is above 65535, the highest port number, so the whole configuration is refused and not
    // cut down to a port that would fit.
    EXPECT_FALSE(dps::readConfigText("<C><Address>h</Address><XifPort>99999</XifPort></C>", true, false));
}

// The record has a fixed width, so each field is checked at its own offset, and a field one byte
// too long would shift all that follow it. Amounts are whole numbers zero-filled to 12 digits:
// 1230 becomes 000000001230 at offset 19, and the cash-out of 2000 stands at offset 31.
TEST(NzEftposFiles, TransactionRecord)
{
    const QByteArray p = nzeftpos::transactionRecord('P', 1230, 0, 1234, false);
    ASSERT_EQ(p.size(), 1261);
    EXPECT_EQ(p.left(19), "E001Quorvinta.0007P");
    EXPECT_EQ(p.mid(19, 12), "000000001230");
    EXPECT_EQ(p.mid(31, 12), "000000000000");
    EXPECT_EQ(p.mid(55, 16), "            1234") << "right-aligned";
    EXPECT_EQ(p.mid(250, 12), "      Center");
    const QByteArray cash = nzeftpos::transactionRecord('P', 1230, 2000, 1, false);
    EXPECT_EQ(cash.mid(31, 12), "000000002000");
    const QByteArray r = nzeftpos::transactionRecord('R', 500, 0, 1, true);
    EXPECT_EQ(r.mid(14, 5), "0006R");
    EXPECT_EQ(r.mid(19, 12), "000000000500");
    EXPECT_EQ(nzeftpos::logonRecord(), "L001Sorrel-Pos000600000000Center      ");
}

// An answer file can be seen while it is still being written, so readAnswer gives nothing until
// the line end is there and the flag is one it knows. A caller can then simply try again later.
TEST(NzEftposFiles, AnswersAreReadOnlyWhenFinished)
{
    EXPECT_FALSE(nzeftpos::readAnswer("e0011")) << "half written";
    EXPECT_FALSE(nzeftpos::readAnswer("e0011001234")) << "no line end yet";
    EXPECT_FALSE(nzeftpos::readAnswer("e001X00                                  ACCEPTED\r\n")) << "no flag";
    // The flag "1" stands at offset 4 and the code "00" at 5. After 27 blanks the text begins at
    // offset 34, padded to 30 columns.
    const auto e = nzeftpos::readAnswer(
        "e001100" + QByteArray(27, ' ') + QByteArray("ACCEPTED").leftJustified(30, ' ') + "\r\n");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->success, "1");
    EXPECT_EQ(e->code, "00");
    EXPECT_EQ(e->text.trimmed(), "ACCEPTED");
    // The logon flag runs to the end of the file: read without its line end.
    const auto l = nzeftpos::readAnswer("l" + QByteArray(46, ' ') + "00" + QByteArray(30, 'x') + "1\r\n");
    ASSERT_TRUE(l);
    EXPECT_EQ(l->success, "1");
}

// This record also has a fixed width, but its amounts take 9 digits and its reference is filled
// with blanks on the right, unlike the NZ EFTPOS record, where the reference is right-aligned in
// 12-digit company.
TEST(NitroProtocol, TransactionRecord)
{
    const QByteArray p = nitro::transaction('P', 2000, 4550, 123);
    ASSERT_EQ(p.size(), 161);
    EXPECT_EQ(p.left(11), "#0161M000P0");
    EXPECT_EQ(p.mid(12, 9), "000002000");
    EXPECT_EQ(p.mid(21, 9), "000004550");
    EXPECT_EQ(p.mid(36, 16), "123             ") << "left-aligned";
    // Every request's length field counts the whole frame.
    for (const QByteArray& f : {nitro::logon(), nitro::dialogSettings(true), nitro::lastTransaction(), nitro::reprint(),
                                nitro::report(true), nitro::acknowledge('3'), p})
        EXPECT_EQ(f.mid(1, 4).toInt(), f.size()) << f.toStdString();
    EXPECT_EQ(nitro::logon().size(), 16);
    EXPECT_EQ(nitro::dialogSettings(false).size(), 61);
    // The two literals join into "#001050110", ten bytes, which agrees with the length 0010 inside
    // it.
    EXPECT_EQ(nitro::report(false), "#00105011" "0");
}

// A length field is believed only after it has been checked, so that a damaged one can neither
// cause a read past the buffer nor hold up the frames behind it.
TEST(NitroProtocol, LengthsAreCheckedBeforeAnyRead)
{
    // 00AB is not a number, 9999 is too long to be believed and 0003 is shorter than the five-byte
    // header. All three are skipped with the leading noise. 0010 fits: five bytes of header and
    // the five of N01X0. The 0030 frame further down is only incomplete, so it is kept.
    QByteArray buffer = "xx#00AB#9999#0003#0010N01X0";
    auto body = nitro::takeFrame(buffer);
    ASSERT_TRUE(body);
    EXPECT_EQ(*body, "N01X0");
    EXPECT_TRUE(buffer.isEmpty());
    QByteArray partial = "#0030M01";
    EXPECT_FALSE(nitro::takeFrame(partial));
    EXPECT_EQ(partial, "#0030M01") << "kept until the rest arrives";
    // A configuration that declares an entity yields an empty address and not the entity's text.
    // In a plain configuration the blanks around the address are trimmed.
    EXPECT_EQ(nitro::hostAddress("<!DOCTYPE x [<!ENTITY h \"evil\">]><C><HostAddress>&h;</HostAddress></C>"), "");
    EXPECT_EQ(nitro::hostAddress("<C><HostAddress> 10.0.0.9 </HostAddress></C>"), "10.0.0.9");
}

// The length here counts the body alone, in eight digits, unlike the NITRO length, which includes
// the header. Amounts have at least three digits, so 5 becomes "005", and a refund loses its sign.
TEST(SmartLinkProtocol, FramesAndCommands)
{
    EXPECT_EQ(smartlink::frame(QByteArray(1234, 'a')).left(16), "PIPC16\r00001234\r");
    EXPECT_EQ(smartlink::cardBody("12345678", 5, 0, false),
              "ExecuteFunction, , Function=\"Card.Purchase\",POSReferenceID=\"12345678\", Amount.Total=\"005\"");
    EXPECT_TRUE(smartlink::cardBody("1", -1230, 0, true).contains("Card.Refund") );
    EXPECT_TRUE(smartlink::cardBody("1", -1230, 0, true).contains("Amount.Total=\"1230\""));
    // The total includes the cash. With total and cash both 2000 nothing was bought, so it is a
    // cash advance. With 3000 and 2000 there is a purchase of 1000 as well.
    EXPECT_TRUE(smartlink::cardBody("1", 2000, 2000, false).contains("Card.CashAdvance"));
    const QByteArray plus = smartlink::cardBody("1", 3000, 2000, false);
    EXPECT_TRUE(plus.contains("Card.PurchasePlusCash"));
    EXPECT_TRUE(plus.endsWith("Amount.Total=\"3000\", Amount.Cash=\"2000\""));

    // The first length is not a number and the second is far too large. Both must be passed over
    // to reach the third frame, whose length 4 matches "abcd".
    QByteArray buffer = "PIPC16\rABCDEFGH\rPIPC16\r99999999\rPIPC16\r00000004\rabcd";
    auto body = smartlink::takeFrame(buffer);
    ASSERT_TRUE(body);
    EXPECT_EQ(*body, "abcd");

    // The text loses a leading "OK-" and the code its blanks. When no field follows the text, as
    // in the third reply, the text is left empty, so a reply cut short does not read as ACCEPTED.
    const struct {
        const char* body;
        const char* code;
        const char* text;
    } replies[] = {{"Purchase,OK,\"OK-ACCEPTED\",1", "OK", "ACCEPTED"},
                   {"Purchase, OK ,\"DECLINED\",1", "OK", "DECLINED"},
                   {"Purchase,OK,\"OK-ACCEPTED\"", "OK", ""},
                   {"Reset", "", ""}};
    for (const auto& r : replies) {
        const smartlink::Reply p = smartlink::parseReply(r.body);
        EXPECT_EQ(p.code, r.code) << r.body;
        EXPECT_EQ(p.text, r.text) << r.body;
    }
}

// The reference is eight characters long and starts with the three-digit day of the year. 15 March
// 2024 is day 31 + 29 + 15 = 75, hence "075", and the next day gives "076".
TEST(SmartLinkProtocol, ReferenceIsUniquePerLaneAndDay)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("SmartLinkRef.txt");
    const QDate day(2024, 3, 15);
    QStringList refs;
    for (int k = 0; k < 50; ++k)
        refs << smartlink::nextReference(file, day);
    // Duplicates are dropped from the list itself, so it still has 50 entries only if no two
    // references were equal.
    refs.removeDuplicates();
    EXPECT_EQ(refs.size(), 50);
    for (const QString& r : refs)
        EXPECT_EQ(r.size(), 8);
    EXPECT_TRUE(refs[0].startsWith("075")) << "day of the year";
    // The count goes on after a restart (kept in the lane's file).
    EXPECT_NE(smartlink::nextReference(file, day), refs[0]);
    EXPECT_TRUE(smartlink::nextReference(file, day.addDays(1)).startsWith("076"));
}

// The body is compared as a whole, which fixes the order of the fields as well as the escaping of
// blank, "&" and "=". A request without amounts must leave the amount fields out altogether.
TEST(SmartConnectProtocol, BodyAndAnswers)
{
    const QByteArray body = smartconnect::requestBody("R-1", "Fish & Chips=Co", "Card.PurchasePlusCash", 3000, 2000);
    EXPECT_EQ(body, "POSRegisterId=R-1&POSBusinessName=Fish%20%26%20Chips%3DCo&POSVendorName=Varnok%20Ltd"
                    "&TransactionType=Card.PurchasePlusCash&AmountTotal=3000&AmountCash=2000");
    EXPECT_EQ(smartconnect::cardKind(2000, 2000, false), "Card.CashAdvance");
    EXPECT_EQ(smartconnect::cardKind(-500, 0, true), "Card.Refund");
    EXPECT_FALSE(smartconnect::requestBody("R", "B", "Terminal.GetStatus").contains("Amount"));

    EXPECT_FALSE(smartconnect::parseAnswer("<html/>").valid);
    // The result counts only inside "data". The same field at the top level makes the answer
    // invalid, although it is correct JSON.
    EXPECT_FALSE(smartconnect::parseAnswer(R"({"TransactionResult":"OK-ACCEPTED"})").valid);
    const auto a = smartconnect::parseAnswer(R"({"data":{"TransactionResult":"OK-ACCEPTED","Status":"READY"}})");
    ASSERT_TRUE(a.valid);
    EXPECT_EQ(a.transactionResult.value_or(""), "OK-ACCEPTED");
    EXPECT_EQ(a.status.value_or(""), "READY");
}
