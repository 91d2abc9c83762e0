// LoadFromFile on mutated files (marks, declarations, UTF-16 and UTF-8 bodies, NUL bytes) under
// the ANSI code pages 936, 1252 and 65001. The file is written to a per-process scratch path.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/win32/codepage.h"
#include "probe/xml/fuzz/doc_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const UINT kPages[] = {936, 1252, 65001};
  win32::SetAnsiCodePage(kPages[data[0] % 3]);
  static const std::string path = "/tmp/xml_file_fuzz_" + std::to_string(::getpid()) + ".xml";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(data + 1, 1, size - 1, f);
  std::fclose(f);
  CXmlDoc doc;
  doc.SetDocumentText("<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n");
  bool ok = doc.LoadFromFile(path.c_str());
  xml::fuzz::Check(doc.text().find('\0') == std::string::npos);
  if (ok) xml::fuzz::CheckIndex(doc);
  CXmlDoc log(doc.resultLog().c_str());
  xml::fuzz::CheckIndex(log);
  return 0;
}
