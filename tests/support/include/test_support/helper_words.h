#pragma once
// What the helpers keep per client (amount units, date words, the language port), for a test
// that has no client: a fixture base, installed before the fixture's own members (its table
// set among them) and removed after them.
#include "core/current.h"
#include "core/date_format_helper.h"
#include "core/helper_format.h"
#include "core/language_lookup.h"

namespace test_support {

class HelperWords {
 protected:
  Helper::AmountUnitWords units_;
  Tolvane::CurrentScope<Helper::AmountUnitWords> unitsScope_{units_};
  DateFormatHelper::Words words_;
  Tolvane::CurrentScope<DateFormatHelper::Words> wordsScope_{words_};
  Tolvane::LanguageLookup::Source language_;
  Tolvane::CurrentScope<Tolvane::LanguageLookup::Source> languageScope_{language_};
};

}  // namespace test_support
