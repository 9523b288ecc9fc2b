// Guards for the program-wide screen settings an operation changes for its
// own duration. Each notes the setting when made and puts it back when it
// goes out of scope, on every way out of the scope, an exception included.
#pragma once

#include <cstdint>

#include "tui/command_keys.h"
#include "tui/screen_service.h"

namespace tui {

// A program-wide value (FrameChars, PickColumns, BreakCheck) set to `value`
// for the guard's life.
template <typename T>
class ScopedSetting {
 public:
  ScopedSetting(T& setting, const T& value) : setting_(setting), saved_(setting) {
    setting_ = value;
  }
  ~ScopedSetting() { setting_ = saved_; }
  ScopedSetting(const ScopedSetting&) = delete;
  ScopedSetting& operator=(const ScopedSetting&) = delete;

 private:
  T& setting_;
  T saved_;
};

// A sequence bound to a command in the PickKeyTable for the guard's life, if
// RebindPickKey accepted it (Bound()); disabled again (bound to 0) afterwards.
class ScopedPickKeyBinding {
 public:
  ScopedPickKeyBinding(std::uint8_t command, std::uint8_t keyCount, KeyWord key1, KeyWord key2)
      : keyCount_(keyCount),
        key1_(key1),
        key2_(key2),
        bound_(RebindPickKey(command, keyCount, key1, key2)) {}
  ~ScopedPickKeyBinding() {
    if (bound_) RebindPickKey(0, keyCount_, key1_, key2_);
  }
  ScopedPickKeyBinding(const ScopedPickKeyBinding&) = delete;
  ScopedPickKeyBinding& operator=(const ScopedPickKeyBinding&) = delete;
  bool Bound() const { return bound_; }

 private:
  std::uint8_t keyCount_;
  KeyWord key1_, key2_;
  bool bound_;
};

}  // namespace tui
