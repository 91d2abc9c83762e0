// xml_digest [DIR...]: one line per input and ANSI code page with a digest of everything the
// probe's XML class yields for the text: SetDocumentText's answer, every slot in use, the result
// log and the element names; the node sequence of ParseNode (types, offsets, flags, results,
// names), once on the heap and once with the text ending on the last byte before an unreadable
// page; and a second element pass with names compared regardless of case. The inputs are the
// files under each DIR (and their "grown" folders), each also without its first byte (which the
// parse fuzzer spends on the code page), then random texts and the benchmark's texts, all from
// fixed seeds.
//
// A change that must keep the parse as it was is checked by running the program of the build
// before and after it over the same inputs and comparing the two outputs byte for byte, e.g.
//   build/release/bench/xml_digest probe/xml/fuzz/*_corpus > after.txt
// XML_DIGEST_FULL=1 writes everything digested to stderr (with XML_DIGEST_ONLY=name for one
// input); XML_DIGEST_RANDOM=n sets the number of random texts (default 20000).
#include <dirent.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/win32/codepage.h"
#include "probe/xml/xml_doc.h"

namespace {

using namespace xml;

struct Hash {
  std::uint64_t h = 1469598103934665603ull;
  std::string* full = nullptr;
  void Bytes(const void* p, size_t n) {
    auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    if (full) full->append(static_cast<const char*>(p), n);
  }
  void Int(std::int64_t v) {
    char buf[32];
    int n = std::snprintf(buf, sizeof buf, "%lld,", static_cast<long long>(v));
    Bytes(buf, static_cast<size_t>(n));
  }
  void Ints(std::initializer_list<std::int64_t> vs) {
    for (std::int64_t v : vs) Int(v);
  }
  void Str(const std::string& s) {
    Int(static_cast<std::int64_t>(s.size()));
    Bytes(s.data(), s.size());
    Bytes("\n", 1);
  }
};

char* g_page_base = nullptr;
size_t g_page = 0;

void Nodes(Hash& h, const char* text, std::int32_t len, std::uint32_t flags) {
  TokenCursor c(text, len, flags);
  ParsedNode node;
  for (int guard = 0; guard < 10000000; ++guard) {
    node.results.clear();
    const std::int32_t type = CXmlDoc::ParseNode(c, node);
    h.Ints({type, node.start, node.length, node.flags, c.tokenStart, c.tokenEnd, c.position});
    h.Str(node.results);
    if (type == kNodeEnd) break;
  }
  h.Bytes("|\n", 2);
}

void Slots(Hash& h, const CXmlDoc& d) {
  h.Int(d.slotsInUse());
  h.Int(d.slotCount());
  for (std::int32_t i = 0; i < d.slotsInUse(); ++i) {
    const ElementSlot& s = d.slot(i);
    h.Ints({s.start, s.length, s.startTagLength, s.endTagLength, s.level, s.flags, s.parent,
            s.firstChild, s.nextSibling, s.prevSibling});
  }
  h.Str(d.resultLog());
}

void One(const std::string& name, const std::string& raw, UINT cp, bool full) {
  win32::SetAnsiCodePage(cp);
  std::string out;
  Hash h;
  if (full) h.full = &out;
  const std::string text(raw.c_str());  // up to the first NUL, as the class takes it
  CXmlDoc doc;
  h.Int(doc.SetDocumentText(raw.c_str()) ? 1 : 0);
  Slots(h, doc);
  h.Int(doc.IsWellFormed());
  const std::int32_t used = doc.slotsInUse();
  for (std::int32_t i = 1; i < used && i < 200000; ++i) h.Str(doc.ElementName(i));
  const auto len = static_cast<std::int32_t>(text.size());
  Nodes(h, text.c_str(), len, 0);
  if (text.size() + 1 <= g_page) {
    char* at = g_page_base + g_page - text.size() - 1;
    std::memcpy(at, text.c_str(), text.size() + 1);
    Nodes(h, at, len, 0);
  }
  // A second element pass with names compared regardless of case, over the parsed document.
  if (len > 0) {
    TokenCursor ci(doc.text().c_str(), len, kCursorIgnoreCase);
    h.Int(doc.ParseElements(0, ci));
    h.Ints({ci.position, ci.tokenStart, ci.tokenEnd});
    Slots(h, doc);
  }
  std::printf("%s %u %016llx\n", name.c_str(), cp, static_cast<unsigned long long>(h.h));
  if (full) std::fwrite(out.data(), 1, out.size(), stderr);
}

std::string RandomText(std::mt19937_64& rng, size_t pieces) {
  static const char* const kFrags[] = {
      "<",
      "</",
      ">",
      "/>",
      "/",
      "=",
      "\"",
      "'",
      " ",
      "\t",
      "\r\n",
      "\n",
      "a",
      "ab",
      "item",
      "rec",
      "x:y",
      "_n",
      "A",
      "Z9",
      "-",
      ".",
      "1",
      "<!--",
      "-->",
      "--",
      "<![CDATA[",
      "]]>",
      "]",
      "[",
      "<!DOCTYPE r [",
      "<!ENTITY e 'v'>",
      "<!ELEMENT a ANY>",
      "<!ATTLIST",
      "<?xml ",
      "?>",
      "<?pi",
      "&amp;",
      "&",
      ";",
      "<!",
      "<!-",
      "<![",
      "<!D",
      "\xB0\xA1",
      "\xB0",
      "\xA1",
      "\x81",
      "\xFE",
      "\x81<",
      "\x81>",
      "\x81\"",
      "\x81'",
      "\x81/",
      "\x81=",
      "\x81 ",
      "\xE0\x40",
      "\xC3\xA9",
      "\xE4\xB8\xAD",
      "\x80",
      "\xFF",
      "\x84",
      "\xD8",
      "\xF9",
      "\x7F",
      "abcdefghijklmnopq",
      "<item id=\"1\" kind='a' flag=\"1\">",
      "</item>",
      "<v x=\"2\"/>",
      "<w/>",
      "<a b=c>",
      "<a b= \"c\" >",
      "<a b = 'c'/>",
      "<a\tb='c'\n/>",
      "<a b='>'>",
      "<a b=\"/\">",
      "<a b='x'/ >",
      "<a/ >",
      "<a b=c/>",
      "<a b='c'/>",
      "<a b=>",
      "<a ==b>",
      "</a >",
      "</a\x81>",
      "<a\x81>",
      "</ab>",
      "</a b>",
      "</a=b>",
      "</a/>",
      "</a[x>",
      "<a[x>",
      "</>",
      "< a>",
      "<1a>",
      "<:a>",
      "<\x81\x40>",
      "</\x81\x40>",
      "abcdefghijklmnop=\"abcdefghijklmnopqrstuvw\"",
  };
  constexpr size_t kN = sizeof kFrags / sizeof kFrags[0];
  std::string s;
  for (size_t i = 0; i < pieces; ++i) {
    if (rng() % 16 == 0) {
      s += static_cast<char>(1 + rng() % 255);
    } else {
      s += kFrags[rng() % kN];
    }
  }
  return s;
}

std::string Structured(std::mt19937_64& rng, size_t elements) {
  // Mostly well-formed documents with random names, attributes, texts and mistakes.
  static const char* const kNames[] = {
      "a",   "bb",       "item",      "rec",      "x:y",
      "n_1", "abcdefgh", "abcdefghi", "\xB0\xA1", "LongElementNameHere",
      "A"};
  constexpr size_t kNN = sizeof kNames / sizeof kNames[0];
  std::string s = rng() % 2 ? "<?xml version=\"1.0\"?>\r\n" : "";
  std::vector<std::string> open;
  s += "<root>";
  open.push_back("root");
  for (size_t i = 0; i < elements; ++i) {
    const unsigned r = static_cast<unsigned>(rng() % 20);
    if (r < 7) {
      std::string n = kNames[rng() % kNN];
      s += "<" + n;
      const int attrs = static_cast<int>(rng() % 4);
      for (int a = 0; a < attrs; ++a) {
        s += rng() % 8 ? " " : "\n  ";
        s += kNames[rng() % kNN];
        s += rng() % 10 ? "=" : " = ";
        const char q = rng() % 2 ? '"' : '\'';
        if (rng() % 12 == 0) {
          s += "v" + std::to_string(rng() % 1000);
        } else {
          s += q;
          const int vl = static_cast<int>(rng() % 40);
          for (int k = 0; k < vl; ++k) {
            const unsigned v = static_cast<unsigned>(rng() % 30);
            if (v == 0) s += '>';
            else if (v == 1) s += '/';
            else if (v == 2) s += "\xB0\xA1";
            else if (v == 3) s += q == '"' ? '\'' : '"';
            else s += static_cast<char>('a' + v % 26);
          }
          s += q;
        }
      }
      if (rng() % 3 == 0) {
        s += rng() % 6 ? "/>" : " />";
      } else {
        s += rng() % 10 ? ">" : " >";
        open.push_back(n);
      }
    } else if (r < 11 && open.size() > 1) {
      std::string n = open.back();
      if (rng() % 15 == 0) n = kNames[rng() % kNN];
      s += "</" + n + (rng() % 12 ? ">" : " >");
      if (rng() % 20 != 0) open.pop_back();
    } else if (r < 16) {
      const int tl = static_cast<int>(rng() % 70);
      for (int k = 0; k < tl; ++k) {
        const unsigned v = static_cast<unsigned>(rng() % 40);
        if (v < 8) s += "\xB0\xA1";
        else if (v == 8) s += "\r\n";
        else if (v == 9) s += "&amp;";
        else if (v == 10) s += ' ';
        else if (v == 11 && rng() % 10 == 0) s += '>';
        else s += static_cast<char>('a' + v % 26);
      }
    } else if (r == 16) {
      s += "<!-- c " + std::to_string(rng()) + " -->";
    } else if (r == 17) {
      s += "<![CDATA[ x < y ]]>";
    } else if (r == 18) {
      s += "\r\n  ";
    } else {
      s += "<?pi data?>";
    }
  }
  while (!open.empty() && rng() % 10) {
    s += "</" + open.back() + ">";
    open.pop_back();
  }
  return s;
}

std::string BenchText(int mix, size_t bytes) {
  std::mt19937 rng(7);
  auto gbk = [&](size_t chars) {
    std::string s;
    for (size_t i = 0; i < chars; ++i) {
      s += static_cast<char>(0xB0 + rng() % 0x28);
      s += static_cast<char>(0xA1 + rng() % 0x5E);
    }
    return s;
  };
  std::string t = "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<root>\r\n";
  size_t n = 0;
  while (t.size() < bytes) {
    if (mix == 0) {
      t += "<item id=\"" + std::to_string(n) + "\" kind='a' flag=\"1\"><v x=\"2\"/><w/></item>\n";
    } else if (mix == 1) {
      t += "<rec no=\"" + std::to_string(n) + "\"><name>" + gbk(4) + "</name><addr>" + gbk(12) +
           " &amp; " + gbk(6) + "</addr></rec>\r\n";
    } else {
      t += "<p>" + gbk(400) + "\r\n" + gbk(200) + "</p>\r\n";
    }
    ++n;
  }
  t += "</root>\r\n";
  return t;
}

void Files(const std::string& dir, std::vector<std::string>& out) {
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  std::vector<std::string> names;
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    names.push_back(e->d_name);
  }
  closedir(d);
  std::sort(names.begin(), names.end());
  for (const auto& n : names) {
    const std::string p = dir + "/" + n;
    if (n == "grown") {
      Files(p, out);
    } else {
      out.push_back(p);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  g_page = 1 << 16;
  void* map = mmap(nullptr, 2 * g_page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  g_page_base = static_cast<char*>(map);
  mprotect(g_page_base + g_page, g_page, PROT_NONE);
  const char* only = std::getenv("XML_DIGEST_ONLY");
  const bool full = std::getenv("XML_DIGEST_FULL") != nullptr;
  const UINT pages[] = {936, 1252, 65001, 932, 1361};
  auto run = [&](const std::string& name, const std::string& text, bool allPages) {
    if (only && name != only) return;
    for (UINT cp : pages) {
      One(name, text, cp, full);
      if (!allPages) break;
    }
  };
  // Corpora: argv[1..] are directories; a fuzz input's first byte picks the page there, but every
  // page is tried here on the rest, and on the whole input too.
  for (int i = 1; i < argc; ++i) {
    std::vector<std::string> files;
    Files(argv[i], files);
    for (const auto& f : files) {
      std::ifstream in(f, std::ios::binary);
      std::stringstream ss;
      ss << in.rdbuf();
      const std::string data = ss.str();
      run(f, data, true);
      if (!data.empty()) run(f + "#1", data.substr(1), true);
    }
  }
  std::mt19937_64 rng(12345);
  const char* random = std::getenv("XML_DIGEST_RANDOM");
  const int randomCount = random != nullptr ? std::atoi(random) : 20000;
  for (int i = 0; i < randomCount; ++i) {
    const size_t pieces = 1 + rng() % (i % 10 == 0 ? 2000 : 60);
    run("random" + std::to_string(i), RandomText(rng, pieces), true);
  }
  for (int i = 0; i < randomCount / 4; ++i) {
    const size_t elements = 1 + rng() % (i % 10 == 0 ? 3000 : 80);
    run("structured" + std::to_string(i), Structured(rng, elements), true);
  }
  for (int mix = 0; mix < 3; ++mix) {
    run("bench" + std::to_string(mix), BenchText(mix, size_t{1} << 20), true);
  }
  return 0;
}
