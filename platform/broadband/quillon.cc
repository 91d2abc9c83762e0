// Double of the sibling library Quillon: the firewall state (0 unless the profile says so).
#include "platform/broadband/double_profile.h"
#include "platform/broadband/exports.h"

#define DOUBLE_EXPORT extern "C" __attribute__((visibility("default")))

DOUBLE_EXPORT void getFirewallState(std::int32_t* state) {
  if (state != nullptr) *state = broadband::AnswerInt("getFirewallState", 0);
}
