// Random sequences of AddResult, FindByPath, SetAttribute and AddElement, each followed by a
// comparison of the document's index with a fresh parse of the edited text.
//
// An element added without end tag (0x10) can take a later end tag of its name when the text is
// parsed again, so after one the comparison gives way to the index checks alone.
// Names come from a small list (the editing operations take names as given); values and texts are
// random bytes without a lone lead byte at their end, which no caller of the class produces.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/win32/codepage.h"
#include "platform/win32/mbcs.h"
#include "probe/xml/fuzz/doc_checks.h"

namespace {

class Input {
 public:
  Input(const std::uint8_t* d, std::size_t n) : d_(d), n_(n) {}
  bool more() const { return i_ < n_; }
  std::uint8_t byte() { return i_ < n_ ? d_[i_++] : 0; }
  std::string text() {
    std::size_t len = byte() % 12;
    std::string s;
    for (std::size_t k = 0; k < len && more(); ++k) {
      char c = static_cast<char>(byte());
      if (c != '\0') s += c;
    }
    // Drop a lone lead byte at the end: it would join the markup that follows it.
    const unsigned char* leads = win32::LeadByteTable();
    std::size_t k = 0;
    while (k < s.size()) {
      std::size_t step = win32::CharLength(leads, s.data() + k, s.data() + s.size());
      if (step == 1 && leads[static_cast<unsigned char>(s[k])] != 0) {
        s.resize(k);
        break;
      }
      k += step;
    }
    return s;
  }

 private:
  const std::uint8_t* d_;
  std::size_t n_;
  std::size_t i_ = 0;
};

const char* const kNames[] = {"a", "b", "read", "x1", "_n", "file_error"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  static const UINT kPages[] = {936, 1252, 65001};
  win32::SetAnsiCodePage(kPages[in.byte() % 3]);
  CXmlDoc doc(in.byte() % 2 == 0 ? "" : "<r/>");
  std::string log;
  bool openElementAdded = false;
  for (int ops = 0; in.more() && ops < 64; ++ops) {
    const std::uint8_t op = in.byte();
    const char* name = kNames[in.byte() % 6];
    switch (op % 4) {
      case 0: {
        std::string t = in.text();
        const bool withText = (op & 0x10) != 0;
        const std::int32_t flags = in.byte() & 0x7F;
        xml::AddResult(log, name, withText ? t.c_str() : nullptr, flags,
                  static_cast<std::int8_t>(in.byte()), static_cast<std::int8_t>(in.byte()));
        CXmlDoc parsed(log.c_str());
        xml::fuzz::CheckIndex(parsed);
        xml::fuzz::Check(parsed.resultLog().empty() || parsed.resultLog() == "<root_has_sibling/>");
        break;
      }
      case 1:
        doc.FindByPath(name);
        break;
      case 2: {
        std::string v = in.text();
        doc.SetCurrentAttribute(name, v.c_str(), (op & 0x10) != 0 ? 0x8 : 0);
        break;
      }
      case 3: {
        std::string t = in.text();
        static const std::uint32_t kFlags[] = {0x1, 0x2, 0x4, 0x8, 0x10, 0x100, 0x1000, 0x2000,
                                               0x4000};
        std::uint32_t flags = 0;
        const std::uint16_t pick = static_cast<std::uint16_t>(in.byte() | (in.byte() << 8));
        for (int k = 0; k < 9; ++k) {
          if ((pick >> k) & 1) flags |= kFlags[k];
        }
        if (doc.AddElement(name, (op & 0x10) != 0 ? t.c_str() : nullptr, flags) &&
            (flags & 0x10) != 0) {
          openElementAdded = true;
        }
        break;
      }
    }
    xml::fuzz::CheckIndex(doc);
    if (!openElementAdded) xml::fuzz::CheckSameAsFreshParse(doc);
  }
  return 0;
}
