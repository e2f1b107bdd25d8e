// setlocale to the environment's locale and back, nl_langinfo(CODESET) in
// between, getenv for the name: nothing else in the program depends on the
// locale.

#include "platform/linux/console/locale_charset.h"

#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "core/text.h"

namespace callroll {

EnvironmentLocale environmentLocale() {
  EnvironmentLocale locale;
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') {
      locale.name = value;
      break;
    }
  }
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  const std::string previous = current != nullptr ? current : "C";
  locale.installed = std::setlocale(LC_CTYPE, "") != nullptr;
  if (locale.installed) {
    const std::string charset = upperCase(nl_langinfo(CODESET));
    locale.speaksUtf8 = charset == "UTF-8" || charset == "UTF8";
  }
  std::setlocale(LC_CTYPE, previous.c_str());
  return locale;
}

bool environmentLocaleSpeaksUtf8() { return environmentLocale().speaksUtf8; }

}  // namespace callroll
