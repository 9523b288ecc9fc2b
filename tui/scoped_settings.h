// Guards for the program-wide screen settings an operation changes for its
// own duration. Each notes the setting when made and puts it back when it
// goes out of scope, on every way out of the scope, an exception included.
#pragma once

namespace tui {

// A program-wide value (FrameChars, a key table, ...) set to `value`, or
// kept as it is, for the guard's life.
template <typename T>
class ScopedSetting {
 public:
  ScopedSetting(T& setting, const T& value) : setting_(setting), saved_(setting) {
    setting_ = value;
  }
  // Leaves the value as it is, to be put back at the end whatever the scope
  // does to it.
  explicit ScopedSetting(T& setting) : setting_(setting), saved_(setting) {}
  ~ScopedSetting() { setting_ = saved_; }
  ScopedSetting(const ScopedSetting&) = delete;
  ScopedSetting& operator=(const ScopedSetting&) = delete;

 private:
  T& setting_;
  T saved_;
};

}  // namespace tui
