// The first screen kept between starts: a picture of the window as the page first drew it, with
// the stamp of everything that screen was drawn from. A start whose stamp is the same shows the
// picture at once, while the page reads the ledger and draws that same screen itself. The stamp
// names the build, the day (balances are projected to today) and every document of the data
// folder by name, size, change time and file number, so an outside change of any of them (a
// synchronised edit, another window's save) makes the picture stale. A change the page saves
// itself forgets the picture before the save is carried out (see changes_documents).
#pragma once

#include <string>
#include <string_view>

#include "result.hpp"

namespace cashlark {

// The documents of a folder, one line each ("<name> <size> <change time in ns> <file number>"),
// sorted by name: only the regular files directly in it, not the backup folder or temporary files
// of a write under way. "no folder" where there is none.
std::string folder_stamp(const std::string& folder);

// The stamp of a first screen: the build, the day as ISO text, then the data folder's stamp.
std::string first_screen_stamp(std::string_view build, std::string_view day, const std::string& data_folder);

// Today's local date as ISO text ("2027-01-05"), as the page counts its days.
std::string local_day();

// Where the picture and its stamp are kept in `cache_folder`.
std::string first_screen_picture_path(const std::string& cache_folder);
std::string first_screen_stamp_path(const std::string& cache_folder);

// The kept picture's bytes when its stamp is `stamp`; a failure otherwise (none kept, another
// stamp, unreadable).
Result<std::string> kept_first_screen(const std::string& cache_folder, std::string_view stamp);

// Keeps `picture` under `stamp`. The stamp is written last, so a picture cut short by a crash is
// never taken for a whole one; the old stamp is removed first, so the old stamp never vouches
// for the new picture.
Status keep_first_screen(const std::string& cache_folder, std::string_view stamp, std::string_view picture);

// Forgets the kept screen (its stamp and its picture); nothing kept is fine.
void forget_first_screen(const std::string& cache_folder);

// Whether a storage command can change what the first screen shows: the saves of the ledger, the
// configuration and the profile list. Reading, backups and exports cannot.
bool changes_documents(std::string_view command);

}  // namespace cashlark
