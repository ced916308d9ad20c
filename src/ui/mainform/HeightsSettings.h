// The Heights window's values between runs, in a settings group of their own beside the
// layout's: the source, the height map's name, MIN, MAX, the levels and Invert, each as a text.
// A store that has never held the group gets it only once a value differs from the window's
// start, so that a user who never changes the heights keeps the store as it was.
#pragma once

class QSettings;

inline constexpr const char* kHeightsSettingsGroup = "Heights";

// Puts the stored values into the Heights window; a missing value, one of another type or a
// text the window could not hold leaves that control as it starts.
void LoadHeightsSettings(const QSettings& settings);
// Sets the window's values in the store (which the caller writes).
void SaveHeightsSettings(QSettings& settings);
