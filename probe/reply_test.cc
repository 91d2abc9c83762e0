// The reply element: its exact text, the escaping of values, and the bounds of both halves.
#include "probe/reply.h"

#include <gtest/gtest.h>

#include "platform/win32/codepage.h"
#include "probe/ansi_text.h"
#include "probe/reply_reader.h"

namespace {

const std::string kEmptyReply =
    "<ValueObject RESULTCODE='0' RESULT='success'"
    " _1='' _2='' _3='' _4='' _5='' _6='0.00 GHz' _7='0.00 GB' _8='0' _9='0' _10='0' _11='0'"
    " _12='0' _13='0' _14='0' _15='' _16='' _17='0' _18='' _19='' _20='' "
    " _21='' _22='' _23='' _24='' _25='' _26='' _27='' _28='' _29='' _30='' _31='' _32=''"
    " _33='0' _34='' _35='' _36='' _37='' _38='0' _39='0' _40='0' />";

TEST(Reply, EmptyFindingsGiveTheBareElement) { EXPECT_EQ(BuildReply({}), kEmptyReply); }

TEST(Reply, TypicalFindingsExactly) {
  ProbeFindings f;
  f.os_name = "Windows XP Professional";
  f.os_language = "zh-CN";
  f.service_pack = "Service Pack 3";
  f.usb_chipset = "Intel";
  f.usb_count_text = "3\xB8\xF6";
  f.cpu_ghz = 2394 / 1000.0;
  f.memory_gb = 1.5;
  f.firewall_set = 1;
  f.firewall_state = 2;
  f.antivirus = 3;
  f.antivirus_on = 1;
  f.adapter_count = 2;
  f.web_flag = 1;
  f.adapter_present = 1;
  f.net_text = "eth0";
  f.adapter_type = "Ethernet";
  f.dhcp = 1;
  f.ip = "10.0.0.5";
  f.netmask = "255.255.255.0";
  f.gateway = "10.0.0.1";
  f.signal_word = "Good";
  f.encrypt = "WPA2";
  f.key_type = "AES";
  f.wlan_answer = "\xCA\xC7";
  f.browser_installed = 1;
  f.ie_type = "IE";
  f.ie_version = "8.0";
  f.ie_proxy = "proxy:80";
  f.default_link = "ADSL";
  f.ping = 1;
  f.dns_flag = 1;
  EXPECT_EQ(BuildReply(f),
            "<ValueObject RESULTCODE='0' RESULT='success'"
            " _1='Windows XP Professional' _2='zh-CN' _3='Service Pack 3' _4='Intel'"
            " _5='3\xB8\xF6' _6='2.39 GHz' _7='1.50 GB' _8='1' _9='2' _10='3' _11='1' _12='2'"
            " _13='1' _14='1' _15='eth0' _16='Ethernet' _17='1' _18='10.0.0.5'"
            " _19='255.255.255.0' _20='10.0.0.1' "
            " _21='Good' _22='WPA2' _23='AES' _24='\xCA\xC7' _25='' _26='' _27='' _28='' _29=''"
            " _30='' _31='' _32='' _33='1' _34='IE' _35='8.0' _36='proxy:80' _37='ADSL'"
            " _38='1' _39='1' _40='1' />");
}

TEST(Reply, ProcessorAndMemoryRoundAsGlibcDoes) {
  struct Case {
    double ghz, gb;
    const char* want6;
    const char* want7;
  } cases[] = {{2.394, 1.5, "2.39 GHz", "1.50 GB"},
               {2.395, 0.125, "2.40 GHz", "0.12 GB"},  // 2.395 is 2.39500000000000001776
               {-1, 1e20, "-1.00 GHz", "100000000000000000000.00 GB"}};
  for (const Case& c : cases) {
    ProbeFindings f;
    f.cpu_ghz = c.ghz;
    f.memory_gb = c.gb;
    auto a = ReadReplyAttributes(BuildReply(f));
    EXPECT_EQ(a["_6"], c.want6);
    EXPECT_EQ(a["_7"], c.want7);
  }
}

TEST(Reply, ValuesAreEscapedAndReadBackUnchanged) {
  ProbeFindings f;
  f.os_name = "a'b\"c<d>e&f";
  f.net_text = "' /><Injected x='1";
  f.ie_proxy = "&amp;";
  f.gateway = "\xCA\xC7'";
  std::string reply = BuildReply(f);
  EXPECT_EQ(reply.find("<Injected"), std::string::npos);
  auto a = ReadReplyAttributes(reply);
  ASSERT_EQ(a.size(), 42u);
  EXPECT_EQ(a["_1"], f.os_name);
  EXPECT_EQ(a["_15"], f.net_text);
  EXPECT_EQ(a["_36"], f.ie_proxy);
  EXPECT_EQ(a["_20"], f.gateway);
  EXPECT_NE(reply.find("_1='a&apos;b&quot;c&lt;d&gt;e&amp;f'"), std::string::npos);
}

// Every text at the length its buffer allows, or far beyond: each half stays within 1023 bytes,
// the element stays whole, short values are kept, and long ones are cut to one common length.
TEST(Reply, FullLengthTextsAreCutEvenlyAndTheElementStaysWhole) {
  for (size_t len : {255u, 1000u, 5000u}) {
    ProbeFindings f;
    for (std::string* s : {&f.os_name, &f.os_language, &f.service_pack, &f.usb_chipset,
                           &f.net_text, &f.adapter_type, &f.ie_type, &f.ie_version, &f.ie_proxy,
                           &f.default_link, &f.signal_word}) {
      *s = std::string(len, 'x');
    }
    f.ip = f.netmask = f.gateway = std::string(16, '1');
    f.encrypt = std::string(len, 'e');
    f.key_type = std::string(len, 'k');
    f.usb_count_text = "12\xB8\xF6";
    f.wlan_answer = "\xB7\xF1";
    std::string reply = BuildReply(f);
    ASSERT_LE(reply.size(), kReplyBytes - 1);
    size_t split = reply.find("  _21=");
    ASSERT_NE(split, std::string::npos);
    const size_t head = std::string("<ValueObject RESULTCODE='0' RESULT='success'").size();
    EXPECT_LE(split + 1 - head, kReplyHalfBytes - 1);
    EXPECT_LE(reply.size() - (split + 1), kReplyHalfBytes - 1);
    auto a = ReadReplyAttributes(reply);
    ASSERT_EQ(a.size(), 42u) << len;
    EXPECT_EQ(a["_18"], std::string(16, '1'));
    EXPECT_EQ(a["_5"], "12\xB8\xF6");
    EXPECT_EQ(a["_24"], "\xB7\xF1");
    EXPECT_EQ(a["_1"].size(), a["_15"].size());
    EXPECT_GT(a["_1"].size(), 100u);
    EXPECT_EQ(a["_22"].size(), a["_34"].size());
  }
}

TEST(Reply, CutsLandOnCharacterAndEntityBoundaries) {
  ProbeFindings f;
  std::string mixed;
  for (int i = 0; i < 200; ++i) mixed += (i % 3 == 0) ? "&" : "\xCA\xC7";
  for (std::string* s : {&f.os_name, &f.os_language, &f.service_pack, &f.usb_chipset,
                         &f.net_text, &f.adapter_type}) {
    *s = mixed;
  }
  auto a = ReadReplyAttributes(BuildReply(f));
  ASSERT_EQ(a.size(), 42u);
  const std::string& v = a["_1"];
  EXPECT_LT(v.size(), mixed.size());
  EXPECT_EQ(mixed.compare(0, v.size(), v), 0);  // a prefix of the original
  EXPECT_EQ(CutAtCharBoundary(mixed, v.size()), v.size());  // made of whole characters
}

// A network-card answer or a sibling's text with line breaks or other control characters: a
// conforming reader would turn literal breaks into blanks and refuse the rest, so the breaks go
// in as character references and the unwritable characters as '?'.
TEST(Reply, ControlCharactersReadBackOrBecomeQuestionMarks) {
  ProbeFindings f;
  f.net_text = "Intel(R) PRO/1000\r\n";
  f.os_name = "a\tb\nc";
  f.ie_proxy = std::string("x\x01y\x1Fz\x7F", 6);
  std::string reply = BuildReply(f);
  EXPECT_NE(reply.find(" _15='Intel(R) PRO/1000&#13;&#10;' "), std::string::npos) << reply;
  EXPECT_NE(reply.find(" _1='a&#9;b&#10;c' "), std::string::npos) << reply;
  for (char c : reply) EXPECT_GE(static_cast<unsigned char>(c), 0x20u) << reply;
  auto a = ReadReplyAttributes(reply);
  ASSERT_EQ(a.size(), 42u);
  EXPECT_EQ(a["_15"], f.net_text);
  EXPECT_EQ(a["_1"], f.os_name);
  EXPECT_EQ(a["_36"], "x?y?z\x7F");
}

// The reader the tests judge replies by refuses what a conforming XML reader refuses: a
// reference to a control character other than tab, line feed and carriage return is no
// character of XML, however it is written.
TEST(ReplyReader, RefusesCharactersXmlCannotHold) {
  const std::pair<const char*, const char*> cases[] = {
      {"<ValueObject _1='a&#9;b&#13;&#10;' />", "a\tb\r\n"},
      {"<ValueObject _1='a&#65;&#126;' />", "aA~"},
      {"<ValueObject _1='a&#30;' />", nullptr},
      {"<ValueObject _1='a&#1;' />", nullptr},
      {"<ValueObject _1='a&#0;' />", nullptr},
      {"<ValueObject _1='a&#128;' />", nullptr},
      {"<ValueObject _1='a\x1f' />", nullptr},
  };
  for (const auto& [reply, value] : cases) {
    const auto a = ReadReplyAttributes(reply);
    if (value == nullptr) {
      EXPECT_TRUE(a.empty()) << reply;
    } else {
      ASSERT_EQ(a.size(), 1u) << reply;
      EXPECT_EQ(a.at("_1"), value) << reply;
    }
  }
}

// A cut never splits a character reference.
TEST(Reply, CutsKeepCharacterReferencesWhole) {
  ProbeFindings f;
  for (std::string* s : {&f.os_name, &f.os_language, &f.service_pack, &f.usb_chipset,
                         &f.net_text, &f.adapter_type}) {
    *s = std::string(300, '\n');
  }
  auto a = ReadReplyAttributes(BuildReply(f));
  ASSERT_EQ(a.size(), 42u);
  EXPECT_GT(a["_1"].size(), 10u);
  EXPECT_EQ(a["_1"], std::string(a["_1"].size(), '\n'));
}

}  // namespace

namespace {

// A lead byte followed by an apostrophe must not swallow it: the attribute would end late and
// the rest of the element would be read as attribute text.
TEST(Reply, LeadByteWithoutTrailCannotHideAQuote) {
  ProbeFindings f;
  f.os_name = "a\x81'b";
  f.net_text = "\xCA<x";
  f.gateway = "end\xCA";
  f.ie_type = "\xCA\xC7ok";  // a whole character stays
  auto a = ReadReplyAttributes(BuildReply(f));
  ASSERT_EQ(a.size(), 42u);
  EXPECT_EQ(a["_1"], "a?'b");
  EXPECT_EQ(a["_15"], "?<x");
  EXPECT_EQ(a["_20"], "end?");
  EXPECT_EQ(a["_34"], "\xCA\xC7ok");
}

}  // namespace

namespace {

// On a workstation whose ANSI code page is not 936 the host decodes the reply with that page, so
// the reply's character boundaries must be that page's: in page 1252 every byte is a character.
class ReplyOnPage1252 : public ::testing::Test {
 protected:
  void SetUp() override { win32::SetAnsiCodePage(1252); }
  void TearDown() override { win32::SetAnsiCodePage(0); }
};

TEST_F(ReplyOnPage1252, AccentedLettersArriveIntact) {
  ProbeFindings f;
  f.os_name = "Caf\xE9 au lait";       // é
  f.net_text = "na\xEFve'\xE9<";       // ï, then é before markup
  f.default_link = "\xC5";             // Å alone at the end
  std::string reply = BuildReply(f);
  std::u16string wide(reply.size() + 1, u'\0');
  int n = MultiByteToWideChar(CP_THREAD_ACP, 0, reply.c_str(), -1, wide.data(),
                              static_cast<int>(wide.size()));
  ASSERT_GT(n, 0);
  wide.resize(static_cast<size_t>(n - 1));
  EXPECT_NE(wide.find(u" _1='Café au lait' "), std::u16string::npos);
  EXPECT_NE(wide.find(u" _15='naïve&apos;é&lt;' "), std::u16string::npos);
  EXPECT_NE(wide.find(u" _37='Å' "), std::u16string::npos);
}

TEST_F(ReplyOnPage1252, CutsMayFallAfterAnyByte) {
  EXPECT_EQ(CutAtCharBoundary("\xE9\x41\x42", 1), 1u);
  EXPECT_EQ(CutAtCharBoundary("ab\xCA\xC7", 3), 3u);
  // Long values are cut to one common length; read as two-byte characters, one of the first two
  // (odd and even offsets of the accented run) would come out a byte short.
  ProbeFindings f;
  f.os_name = "a" + std::string(300, '\xE9');
  f.os_language = "aa" + std::string(299, '\xE9');
  for (std::string* s : {&f.service_pack, &f.usb_chipset, &f.net_text, &f.adapter_type}) {
    *s = std::string(301, 'x');
  }
  auto a = ReadReplyAttributes(BuildReply(f));
  ASSERT_EQ(a.size(), 42u);
  ASSERT_LT(a["_3"].size(), 301u);
  EXPECT_EQ(a["_1"].size(), a["_3"].size());
  EXPECT_EQ(a["_2"].size(), a["_3"].size());
}

}  // namespace
