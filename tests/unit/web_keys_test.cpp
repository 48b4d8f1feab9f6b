#include <gtest/gtest.h>

#include "platform/platform.h"
#include "platform/web/web_keys.h"

namespace {

// The browser's event.key: what the key types, so W is W on any layout and with Shift down.
TEST(WebKeys, KeyValuesAsGameCodes) {
  struct Case {
    const char* key;
    int32_t code;
  };
  const Case cases[] = {
      {"w", Keys::W}, {"W", Keys::W}, {"a", Keys::A}, {"S", Keys::S}, {"d", Keys::D},
      {"Escape", Keys::Escape},
      {"1", '1'},
      {"Esc", -1},       // an old name no current browser sends
      {"Shift", -1},     // named keys are no game keys
      {"ArrowUp", -1},
      {"\xc3\xa9", -1},  // "é": one character, but not ASCII
      {"", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(GameKeyOf(c.key), c.code) << '"' << c.key << '"';
}

}  // namespace
