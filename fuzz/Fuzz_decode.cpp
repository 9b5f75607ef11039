// Arbitrary answer bytes decoded as every answer type, as an error object,
// and, for the advanced-settings document, saved and read back.
#include "core/CoreClient.h"

#include <cstddef>
#include <cstdint>

namespace {

template <class T>
void decode(const QByteArray& bytes) {
  [[maybe_unused]] const std::optional<T> answer = Wire::decodeAnswer<T>(bytes);
}

void derived(const QByteArray& bytes) {
  if (const auto orders = Wire::decodeAnswer<std::optional<QList<Order>>>(bytes);
      orders && *orders) {
    for (const Order& order : **orders) order.title();
  }
  if (const auto preview = Wire::decodeAnswer<GiftPreview>(bytes); preview && preview->rewards) {
    preview->rewards->lines();
  }
  if (const auto state = Wire::decodeAnswer<AdvancedState>(bytes)) {
    // What a save sends must read back as a document with the same rules.
    const QByteArray saved = state->settings.toJson();
    const auto again = Wire::decodeAnswer<AdvancedState>("{\"settings\":" + saved + "}");
    if (!again) __builtin_trap();
    if (again->settings.chains.size() < state->settings.chains.size()) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
#define YARVO_FUZZ_DECODE(T) decode<T>(bytes);
  YARVO_CORE_ANSWER_TYPES(YARVO_FUZZ_DECODE)
#undef YARVO_FUZZ_DECODE
  CoreClient::errorFor(CoreReply{500, bytes});
  derived(bytes);
  return 0;
}
