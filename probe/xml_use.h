// The probe's two uses of its XML document class, in one place: escaping a reply value for a
// single-quoted attribute, and the load of the client configuration file in step 13 of the
// check (whose result and content the check does not use).
#pragma once

#include <string>
#include <string_view>

// `text` escaped as an attribute value: < & > " ' become entities; multi-byte characters are
// copied whole.
std::string EscapeReplyValue(std::string_view text);

// Sets the document to the GB2312 declaration and loads "clientconfig\default.xml" (relative to
// the working directory); the document is dropped afterwards.
void LoadClientConfig();
