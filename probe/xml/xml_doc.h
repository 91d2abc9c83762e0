// CXmlDoc, the probe's XML document: one text in the ANSI code page and, beside it, an index of
// its elements (ElementSlotArray) that points into the text by offset and length. Nothing is
// copied out of the text; edits change the text in place and shift the slots behind the edit.
//
// The parser is tolerant: every text yields an index; defects are described as result elements in
// the document's result log (a small document itself, see AddResult) and shown by IsWellFormed.
// No exception leaves the class: a failed allocation is a false return with a "memory_error"
// result.
//
// Offsets and lengths count bytes of the ANSI text; multi-byte characters are stepped whole.
// The stream modes of the class (flags 0x10, 0x20) are never turned on by this system; operations
// that they refuse are refused, and nothing here opens a document on a stream.
#pragma once

#include <cstdint>
#include <string>

#include "probe/xml/element_slots.h"
#include "probe/xml/token_cursor.h"

namespace xml {

// Document flags.
inline constexpr std::uint32_t kDocIgnoreCase = 0x8;
inline constexpr std::uint32_t kDocBomUtf16Le = 0x1;
inline constexpr std::uint32_t kDocBomUtf8 = 0x4;
inline constexpr std::uint32_t kDocBomUtf16Be = 0x80;
inline constexpr std::uint32_t kDocReadStream = 0x10;
inline constexpr std::uint32_t kDocWriteStream = 0x20;

// Node types of ParseNode.
enum NodeType : std::int32_t {
  kNodeEndTag = 0,
  kNodeStartTag = 1,
  kNodeText = 2,
  kNodeWhitespace = 4,
  kNodeCdata = 8,
  kNodeProcessingInstruction = 16,
  kNodeComment = 32,
  kNodeDocumentType = 64,
  kNodeBadTag = -1,
  kNodeEnd = -2,
};

inline constexpr std::uint32_t kNodeEmptyElement = 0x10000;

struct ParsedNode {
  std::int32_t type = 0;
  std::int32_t start = 0;
  std::int32_t length = 0;
  std::uint32_t flags = 0;
  std::string results;  // syntax results in the result-log format
};

// AddResult flags.
inline constexpr std::int32_t kResultCount = 0x1;
inline constexpr std::int32_t kResultType = 0x2;
inline constexpr std::int32_t kResultN = 0x4;
inline constexpr std::int32_t kResultEncoding = 0x8;
inline constexpr std::int32_t kResultLength = 0x10;
inline constexpr std::int32_t kResultFind = 0x20;
inline constexpr std::int32_t kResultMsg = 0x40;

// AddElement flags.
inline constexpr std::uint32_t kAddCdata = 0x1;
inline constexpr std::uint32_t kAddNoLineBreaks = 0x2;
inline constexpr std::uint32_t kAddSpaceBeforeSlash = 0x4;
inline constexpr std::uint32_t kAddKeepEntities = 0x8;
inline constexpr std::uint32_t kAddNoEndTag = 0x10;
inline constexpr std::uint32_t kAddAttributeEscape = 0x100;
inline constexpr std::uint32_t kAddReplaceContent = 0x1000;
inline constexpr std::uint32_t kAddBefore = 0x2000;
inline constexpr std::uint32_t kAddChild = 0x4000;

// Appends one result element to `log` (or, with kResultFind, adds the attributes to the first
// top-level element named `name`). `text` null: no text attribute; number -1: no "offset";
// number2 -1: no "offset2". Does nothing once the log holds 1000 or more characters.
void AddResult(std::string& log, const char* name, const char* text, std::int32_t flags,
               std::int32_t number, std::int32_t number2);

class CXmlDoc {
 public:
  CXmlDoc();
  explicit CXmlDoc(const char* text);
  ~CXmlDoc();
  CXmlDoc(const CXmlDoc&) = delete;
  CXmlDoc& operator=(const CXmlDoc&) = delete;

  // Replaces the text (null: empties it and frees the index), empties the result log, parses.
  // Returns IsWellFormed(); false and nothing changed in a stream mode.
  bool SetDocumentText(const char* text);
  // Reads a text file in any supported encoding into the document and parses it (text_file.cc).
  bool LoadFromFile(const char* path);

  bool ParseDocument();
  std::int32_t ParseElements(std::int32_t parent, TokenCursor& cursor);
  static std::int32_t ParseNode(TokenCursor& cursor, ParsedNode& node);
  bool IsWellFormed() const;

  // Navigation and editing (xml_edit.cc).
  bool FindByPath(const char* path);
  static bool FindAttribute(TokenCursor& cursor, const char* name, std::int32_t index,
                            std::string* value);
  bool SetAttribute(std::int32_t element, const char* name, const char* value,
                    std::uint32_t flags);
  bool SetAttributeInt(std::int32_t element, const char* name, std::int32_t value,
                       std::uint32_t flags);
  bool SetCurrentAttribute(const char* name, const char* value, std::uint32_t flags) {
    return SetAttribute(elementPos_, name, value, flags);
  }
  bool SetCurrentAttributeInt(const char* name, std::int32_t value, std::uint32_t flags) {
    return SetAttributeInt(elementPos_, name, value, flags);
  }
  bool AddElement(const char* name, const char* text, std::uint32_t flags);
  std::string ElementName(std::int32_t slot) const;

  // Read access for callers and tests. Slot references stay valid until the next parse or edit.
  const std::string& text() const { return text_; }
  const std::string& resultLog() const { return log_; }
  std::uint32_t flags() const { return flags_; }
  std::int32_t slotsInUse() const { return slotsInUse_; }
  std::int32_t slotCount() const { return slots_.count(); }
  const ElementSlot& slot(std::int32_t i) const { return slots_[i]; }
  std::int32_t parentPosition() const { return parentPos_; }
  std::int32_t elementPosition() const { return elementPos_; }
  std::int32_t childPosition() const { return childPos_; }

 private:
  struct InsertionRequest {
    std::int32_t offset = 0;
    std::int32_t nodeLength = 0;
    std::uint32_t flags = 0;
    std::string markup;
  };

  bool ParseDocumentUnguarded();
  void ResetIndex();
  void RecordMemoryError();
  bool NewSlot(std::int32_t& e);
  void CloseUnended(std::int32_t x, std::int32_t offset2, std::int32_t root,
                    const std::string& name);
  std::int32_t InsertMarkup(std::int32_t parent, std::int32_t& before, InsertionRequest& request);
  void LinkElement(std::int32_t parent, std::int32_t before, std::int32_t e);
  void ReplaceText(std::int32_t at, std::int32_t count, const std::string& insertion);
  void ShiftFollowing(std::int32_t e, std::int32_t change, bool skip);
  void ShiftAfterNode(std::int32_t parent, std::int32_t element, std::int32_t change);
  std::int32_t FindNextSibling(std::int32_t parent, std::int32_t element, std::int32_t kind,
                               const char* step);
  bool AddElementUnguarded(const char* name, const char* text, std::uint32_t flags);
  bool SetAttributeUnguarded(std::int32_t element, const char* name, const char* value,
                             std::uint32_t flags);

  std::string text_;
  std::string log_;
  std::int32_t parentPos_ = 0;
  std::int32_t elementPos_ = 0;
  std::int32_t childPos_ = 0;
  std::int32_t slotsInUse_ = 0;
  std::int32_t freeList_ = 0;
  std::int32_t nodeKind_ = 0;
  std::int32_t nodeOffset_ = 0;
  std::int32_t nodeLength_ = 0;
  std::uint32_t flags_ = 0;
  ElementSlotArray slots_;
};

// Kinds of a path (FindByPath).
enum PathKind : std::int32_t { kPathInvalid = -1, kPathEmpty = 0, kPathRelative = 1,
                               kPathAbsolute = 2, kPathAnywhere = 3 };

// Checks a path; the kind, and in `firstStep` the offset of its first step. Names may not carry
// name predicates when `forbidNamePredicates` is set.
PathKind ParsePath(const char* path, bool forbidNamePredicates, std::int32_t& firstStep);

namespace test_hooks {
// Work of the parses of this thread so far in finding the element an end tag closes: open names
// compared with an end tag's name, and names entered into the lookup of open names. Lets tests
// show that the work grows with the text, whatever its shape.
std::int64_t EndTagMatchWork();
}  // namespace test_hooks

}  // namespace xml

using xml::CXmlDoc;
