#include "platform/console.h"

#include <cstdlib>

namespace platform {
namespace {
Console* active = nullptr;
ScreenBuffer screen;
}  // namespace

ScreenBuffer& Screen() { return screen; }

Console& ActiveConsole() {
  // Drawing before a console is installed is a programming error.
  if (active == nullptr) std::abort();
  return *active;
}

void SetActiveConsole(Console* console) { active = console; }

}  // namespace platform
