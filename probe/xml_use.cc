// The probe's uses of CXmlDoc and its escaping.
#include "probe/xml_use.h"

#include "probe/xml/escape.h"
#include "probe/xml/xml_doc.h"

std::string EscapeReplyValue(std::string_view text) {
  const std::string z(text);  // EscapeText reads a NUL-terminated text
  return xml::EscapeText(z.c_str(), xml::kEscapeAttribute);
}

void LoadClientConfig() {
  xml::CXmlDoc doc;
  doc.SetDocumentText("<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n");
  doc.LoadFromFile("clientconfig\\default.xml");
}
