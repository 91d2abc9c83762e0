// SetDocumentText on random bytes under the ANSI code pages 936, 1252 and 65001: the index must
// stay inside the text with consistent links, and reading it back must not fault.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/win32/codepage.h"
#include "probe/xml/fuzz/doc_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const UINT kPages[] = {936, 1252, 65001};
  win32::SetAnsiCodePage(kPages[data[0] % 3]);
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  CXmlDoc doc;
  doc.SetDocumentText(text.c_str());  // up to the first NUL, as a C string
  xml::fuzz::CheckIndex(doc);
  for (std::int32_t s = doc.slot(0).firstChild; s != 0; s = doc.slot(s).nextSibling) {
    (void)doc.ElementName(s);
  }
  // A log that grew from the parse is itself a parseable document.
  CXmlDoc log(doc.resultLog().c_str());
  xml::fuzz::CheckIndex(log);
  return 0;
}
