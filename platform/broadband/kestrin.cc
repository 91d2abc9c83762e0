// Double of the sibling library Kestrin (modem data). The probe loads and frees it without
// calling it; the exports exist so that the library looks as the host ships it.
#include "platform/broadband/double_profile.h"
#include "platform/broadband/exports.h"

#define DOUBLE_EXPORT extern "C" __attribute__((visibility("default")))

DOUBLE_EXPORT std::int32_t GetModemSync() { return broadband::AnswerInt("GetModemSync", 0); }
DOUBLE_EXPORT std::int32_t GetModemRate() { return broadband::AnswerInt("GetModemRate", 0); }
DOUBLE_EXPORT void GetModemVersion(char* out) {
  broadband::AnswerText("GetModemVersion", out, broadband::kTextBytes,
                        [] { return std::string(); });
}
