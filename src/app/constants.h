#pragma once

// Name of the auto-start value and of the program.
inline constexpr char APP_NAME[] = "Tidewick";
// Compared as text with the newest release tag.
inline constexpr char VERSION[] = "2.0.3.0";
