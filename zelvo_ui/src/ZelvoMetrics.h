#pragma once

// The sizes every screen shares, in logical pixels. Controls never go below
// the minimums: a finger must hit them on a tablet.
namespace ZelvoMetrics {

inline constexpr int minControlHeight = 44; // buttons, chips, pills
inline constexpr int iconButtonSize = 44;   // square icon buttons
inline constexpr int stepperButtonSize = 48;
inline constexpr int confirmButtonHeight = 52; // the full-width confirm button of a sheet

inline constexpr int sheetHandleWidth = 40;
inline constexpr int sheetHandleHeight = 4;
inline constexpr double sheetMaxHeightFraction = 0.88;
inline constexpr int sheetMaxWidth = 720;
inline constexpr int dialogMaxWidth = 480;
inline constexpr int dialogMargin = 24;

inline constexpr int messageBarMillis = 3000;
inline constexpr int messageBarMaxWidth = 560;
inline constexpr int messageBarMargin = 16;

inline constexpr int themeFadeMillis = 200;

} // namespace ZelvoMetrics
