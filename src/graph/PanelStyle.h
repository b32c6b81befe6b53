#pragma once

#include <cstdint>
#include <string_view>

// Colours, pens and fonts of the response panel. Colours are 0xAARRGGBB. Every drawing object
// is made for one repaint from these values; the curve colours live with the curves.
namespace mivo::panel {

inline constexpr std::uint32_t kBackground = 0xFF000000;
inline constexpr std::uint32_t kLabelText = 0xFF00FA80;
inline constexpr std::uint32_t kGridAccent = 0xFF6E7878; // 0 dB and 20 Hz lines
inline constexpr std::uint32_t kGridPlain = 0xFF505050;
inline constexpr std::uint32_t kMarkerFill = 0xBEFFFFFF;
inline constexpr std::uint32_t kOverlayCurve = 0xFFFF00FF;  // dash-dot, width 1
inline constexpr std::uint32_t kOverlayMarker = 0xFF0080FF; // dash-dot, width 1

inline constexpr double kCurvePenWidth = 1.615;
inline constexpr int kMarkerSize = 8;

inline constexpr std::string_view kFontFamily = "Arial";
inline constexpr int kFontPixelHeight = 14;
inline constexpr int kGridFontWeight = 100; // thin
inline constexpr int kMarkerFontWeight = 400;

} // namespace mivo::panel
