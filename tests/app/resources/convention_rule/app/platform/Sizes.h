#pragma once
// Constants another file's reads are counted in. The scan reports nothing here.

inline constexpr qint64 kKibibyte = 1024;
inline constexpr qint64 kMebibyte = kKibibyte * kKibibyte;
