// The fixed table of encoding names and their Windows code pages (see name_table.cc).
#pragma once

namespace xml {

inline constexpr int kEncodingBucketCount = 155;
extern const char* const kEncodingBuckets[kEncodingBucketCount];

}  // namespace xml
