/*
 * Pins down the text form that ParsePortAddress accepts: the scheme NET, a dotted IPv4 address and
 * a decimal port, separated by commas. One table pairs texts that must parse with the four bytes
 * and the port expected, a second lists texts that must give no address, and the last test settles
 * what a zero character inside the text means. The result is tested as a boolean before its fields
 * are read, so a failed parse ends the test instead of reading an absent value.
 */
#include <gtest/gtest.h>

#include <string>

#include "PortAddress.h"

namespace {

using thornlet::ParsePortAddress;

struct GoodCase {
    const char16_t* text;
    std::array<uint8_t, 4> ip;
    uint16_t port;
};

TEST(PortAddress, AcceptsDottedAddressAndDecimalPort) {
    const GoodCase cases[] = {
        {u"NET,192.168.1.100,9100", {192, 168, 1, 100}, 9100},
        {u"NET,127.0.0.1,1", {127, 0, 0, 1}, 1},
        {u"NET,0.0.0.0,65535", {0, 0, 0, 0}, 65535},
        {u"NET,255.255.255.255,9100", {255, 255, 255, 255}, 9100},
        {u"NET,10.0.0.254,80", {10, 0, 0, 254}, 80},
    };
    for (const auto& c : cases) {
        auto address = ParsePortAddress(c.text);
        // The message narrows the text unit by unit, which keeps these ASCII cases readable in the
        // output. The assertion ends the whole test, so the cases after a failing one are not
        // tried.
        ASSERT_TRUE(address) << std::string(c.text,
                                            c.text + std::char_traits<char16_t>::length(c.text));
        EXPECT_EQ(address->ip, c.ip);
        EXPECT_EQ(address->port, c.port);
    }
}

TEST(PortAddress, RefusesEverythingElse) {
    const char16_t* cases[] = {
        u"",
        u"NET,",
        u"NET,127.0.0.1",          // no port
        u"NET,127.0.0.1,",         // empty port
        u"NET,127.0.0.1,80,9100",  // a further field
        u"NET,127.0.0.1,9100,",
        u"NET,localhost,9100",  // host names are never looked up
        u"NET,::1,9100",        // IPv6
        u"NET,[::1],9100",
        u"NET,127.0.0.1,0",      // port 0
        u"NET,127.0.0.1,65536",  // above 65535
        u"NET,127.0.0.1,99999",
        u"NET,127.0.0.1,123456",
        u"NET, 127.0.0.1,9100",  // blanks anywhere
        u"NET,127.0.0.1 ,9100",
        u"NET,127.0.0.1,9100 ",
        u" NET,127.0.0.1,9100",
        u"NET,127.0.0.1,+9100",  // signs
        u"NET,127.0.0.1,-1",
        u"NET,127.0.0.1,09100",  // leading zeros
        u"NET,127.0.0.01,9100",
        u"NET,127.0.0.256,9100",  // octet out of range
        u"NET,127.0.0,9100",      // three parts
        u"NET,127.0.0.1.5,9100",  // five parts
        u"NET,127..0.1,9100",
        u"NET,0x7f.0.0.1,9100",  // other notations of the C parser
        u"NET,2130706433,9100",
        u"net,127.0.0.1,9100",  // the scheme is exact
        u"USB,127.0.0.1,9100",
        u"NET;127.0.0.1;9100",
        u"NET,127.0.0.1,9100\u0661",                  // a non-ASCII digit
        u"NET,127.0.0.1,91000000000000000000000000",  // longer than any address
    };
    for (const char16_t* text : cases)
        EXPECT_FALSE(ParsePortAddress(text))
            << std::string(text, text + std::char_traits<char16_t>::length(text));
    // The cast gives the null a character pointer type, so the call is made as for a text; it must
    // yield no address.
    EXPECT_FALSE(ParsePortAddress(static_cast<const char16_t*>(nullptr)));
}

TEST(PortAddress, EmbeddedZeroEndsTheText) {
    const char16_t text[] = u"NET,127.0.0.1,9100\0,80";
    auto address = ParsePortAddress(text);
    ASSERT_TRUE(address);
    EXPECT_EQ(address->port, 9100);
    // The array holds 22 characters before its final terminator: 18 of address, the zero, then
    // ",80". Passed as a pointer the text ends at the zero and parses; a view with its length
    // given carries the rest along and is refused.
    EXPECT_FALSE(ParsePortAddress(std::u16string_view(text, sizeof text / sizeof *text - 1)));
}

}  // namespace
