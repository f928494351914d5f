#pragma once

#include "platform/xrandrconfig.h"

#include <cstdint>
#include <optional>
#include <vector>

// A display configuration as the 32-bit values of an X property (xrandrholders), and back, so
// that the guard of one Kestrune can hand it to another on the same display.
std::vector<std::uint32_t> EncodeConfiguration(const ScreenConfiguration& configuration);

// Empty for values that are no such record: another version, cut short, with values left over,
// or counts that do not add up.
std::optional<ScreenConfiguration> DecodeConfiguration(const std::vector<std::uint32_t>& values);
