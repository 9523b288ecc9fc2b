// Interim: colour only. The terminal backend's branch brings the monochrome mapping.
#include "platform/colour_map.h"

namespace platform {
namespace {
bool monochrome = false;
}
std::uint8_t MapColour(std::uint8_t attr, bool) { return attr; }
bool MonochromeDisplay() { return monochrome; }
void SetMonochromeDisplay(bool on) { monochrome = on; }
}  // namespace platform
