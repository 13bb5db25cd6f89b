// Links: every web address the game can open, as build settings in one place:
// this game's store page, the developer's page, the privacy policy and the six
// games we cross-promote. Release builds replace them by defining the
// SITEDRIVE_LINK_* macros (e.g. through CMake compile definitions).
#pragma once
#include <string_view>

#ifndef SITEDRIVE_LINK_STORE
#define SITEDRIVE_LINK_STORE "https://sitedrive.example/store"
#endif
#ifndef SITEDRIVE_LINK_DEVELOPER
#define SITEDRIVE_LINK_DEVELOPER "https://sitedrive.example/developer"
#endif
#ifndef SITEDRIVE_LINK_PRIVACY
#define SITEDRIVE_LINK_PRIVACY "https://sitedrive.example/privacy"
#endif
#ifndef SITEDRIVE_LINK_GAME_1
#define SITEDRIVE_LINK_GAME_1 "https://sitedrive.example/games/1"
#endif
#ifndef SITEDRIVE_LINK_GAME_2
#define SITEDRIVE_LINK_GAME_2 "https://sitedrive.example/games/2"
#endif
#ifndef SITEDRIVE_LINK_GAME_3
#define SITEDRIVE_LINK_GAME_3 "https://sitedrive.example/games/3"
#endif
#ifndef SITEDRIVE_LINK_GAME_4
#define SITEDRIVE_LINK_GAME_4 "https://sitedrive.example/games/4"
#endif
#ifndef SITEDRIVE_LINK_GAME_5
#define SITEDRIVE_LINK_GAME_5 "https://sitedrive.example/games/5"
#endif
#ifndef SITEDRIVE_LINK_GAME_6
#define SITEDRIVE_LINK_GAME_6 "https://sitedrive.example/games/6"
#endif

namespace platform::links {

inline constexpr std::string_view store_page = SITEDRIVE_LINK_STORE;
inline constexpr std::string_view developer_page = SITEDRIVE_LINK_DEVELOPER;
inline constexpr std::string_view privacy_policy = SITEDRIVE_LINK_PRIVACY;

inline constexpr int cross_promo_count = 6;

// The i-th cross-promoted game (0..5); empty, and so refused by Browser, outside that range.
constexpr std::string_view cross_promo(int i) {
  constexpr std::string_view games[cross_promo_count] = {SITEDRIVE_LINK_GAME_1, SITEDRIVE_LINK_GAME_2,
                                                         SITEDRIVE_LINK_GAME_3, SITEDRIVE_LINK_GAME_4,
                                                         SITEDRIVE_LINK_GAME_5, SITEDRIVE_LINK_GAME_6};
  return i >= 0 && i < cross_promo_count ? games[i] : std::string_view{};
}

}  // namespace platform::links
