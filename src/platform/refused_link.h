#pragma once

// A symbolic link on a bulletin's way that the program does not follow: it
// belongs neither to the runner nor to root. Whoever may write a bulletin's
// directory (a web server's, a shared group's) could otherwise point a run
// at any file the runner may write or read.

#include <string>

namespace callroll {

struct RefusedLink {
  // The link's path, as the run named it with the links before it
  // followed; empty when every link on the way is followed.
  std::string path;
  unsigned owner = 0;  // the number of the user it belongs to
};

}  // namespace callroll
