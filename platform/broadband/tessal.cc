// Double of the sibling library Tessal: the wireless network's encryption and key type. Linux
// has no local source without asking a supplicant, so both are empty unless the profile says.
#include "platform/broadband/double_profile.h"
#include "platform/broadband/exports.h"

#define DOUBLE_EXPORT extern "C" __attribute__((visibility("default")))

DOUBLE_EXPORT void GetEncryptWay(char* encrypt, char* key_type) {
  auto none = [] { return std::string(); };
  broadband::AnswerText("GetEncryptWay", encrypt, broadband::kEncryptBytes, none);
  broadband::AnswerText("GetEncryptWay.keytype", key_type, broadband::kKeyTypeBytes, none);
}
