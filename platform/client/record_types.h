// The record types of the community administration client and the modules of its menu.
//
// One list serves the module menu (which entry opens which record type), the demo generator
// (which tables to fill) and the tests (every record type has its two record views). A record
// type's key names its table "tc_" + key, its list view "d_" + key and its form view
// "d_" + key + "_f"; the views themselves are data files (views.h).
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace client {

struct Module {
  int contentid;             // menu content id of the module entry
  std::u16string_view name;  // sysname
  int topid;
  int disporder;
};

struct RecordType {
  std::u16string_view key;    // stringpara of its menu entry
  std::u16string_view title;  // disptitle
  int contentid;              // its menu entry
  int module;                 // contentid of its module entry
  int disporder;              // within the module
  int issingle;               // 1: the client shows one record at a time (form view)
  int isshow;                 // 0: listed only through a ts_sysrelation row
  std::u16string_view toolbarstatus;
};

std::span<const Module> Modules();
// Every record type, in the order of the menu's contentids.
std::span<const RecordType> RecordTypes();
// The record type of `key` (exact, lower case), or nullptr.
const RecordType* FindRecordType(std::u16string_view key);

std::u16string TableOf(const RecordType& t);     // "tc_" + key
std::u16string ListViewOf(const RecordType& t);  // "d_" + key
std::u16string FormViewOf(const RecordType& t);  // "d_" + key + "_f"

// The community that the demo data belongs to (the client's gs_commno).
inline constexpr std::u16string_view kCommNo = u"320102001001";
// Another community whose query templates share the batches.
inline constexpr std::u16string_view kOtherCommNo = u"320102001002";

}  // namespace client
