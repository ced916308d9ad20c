// The contact addresses that the About box opens: kept here, in one place.
#pragma once

inline constexpr const char* kContactMailAddress = "vorrin3d@example.org";
inline constexpr const char* kHomePageAddress = "https://vorrin3d.example.org/";
