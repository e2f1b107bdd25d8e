// setlocale to the environment's locale and back, nl_langinfo(CODESET) in
// between: nothing else in the program depends on the locale.

#include "platform/linux/locale_charset.h"

#include <langinfo.h>

#include <clocale>
#include <string>

#include "core/text.h"

namespace callroll {

bool environmentLocaleSpeaksUtf8() {
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  const std::string previous = current != nullptr ? current : "C";
  bool utf8 = false;
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    const std::string charset = upperCase(nl_langinfo(CODESET));
    utf8 = charset == "UTF-8" || charset == "UTF8";
  }
  std::setlocale(LC_CTYPE, previous.c_str());
  return utf8;
}

}  // namespace callroll
