#pragma once
// The desktop's folders of the user, as the desktop names them.

#include <string>

namespace qm {

class UserFolders {
 public:
  // The user's Pictures folder (`xdg-user-dir PICTURES`), or "" when the
  // desktop names none that exists (xdg-user-dir answers the home folder then).
  static std::string Pictures();
};

}  // namespace qm
