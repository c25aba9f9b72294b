#pragma once
// Session keys whose value is one of a few words: a load type, a yes/no
// flag, where the rows go. A session written by hand may hold anything
// there; a value that is none of the accepted ones is refused, naming the
// key and the values it takes (as an unknown command-line parameter is),
// so that a mistyped value never runs as some default.
#include <string>
#include <vector>

#include "app/SysUtils.h"

class TCustomIniFile;

// A session key whose value the program does not take.
class ESessionKeyError : public Exception {
  using Exception::Exception;
};

// One accepted value of a key: the text the model keeps, and further texts
// that stand for it (a number); each compared without regard to letter case.
struct TKeyChoice {
  std::string Value;
  std::vector<std::string> Aliases;
};

// The Value of the choice whose text the key holds; `missing` when the key
// is absent; an empty text stays empty where emptyAllowed (keys a model of
// the program may write empty). Any other text raises ESessionKeyError.
std::string ReadChoiceKey(const TCustomIniFile& ini, const std::string& section, const std::string& key,
                          const std::vector<TKeyChoice>& choices, const std::string& missing,
                          bool emptyAllowed = false);

// A yes/no key: 1 or 0 (any whole number: not 0 is yes), True or False,
// Yes or No in any letter case; `missing` when the key is absent. Any
// other text, an empty one included, raises ESessionKeyError.
bool ReadBoolKey(const TCustomIniFile& ini, const std::string& section, const std::string& key, bool missing);

// A key of a count (rows, errors): a whole number from 0 on, written in
// digits alone; `missing` when the key is absent. Any other text ("abc",
// "-1", "5.5", an empty one) raises ESessionKeyError listing `accepted`.
int ReadCountKey(const TCustomIniFile& ini, const std::string& section, const std::string& key, int missing,
                 const std::string& accepted);

// The refusal of one key's value: 'Unknown value "x" of the session key
// "LoadType". The accepted values are: ' + accepted + '.'
std::string UnknownKeyValueText(const std::string& key, const std::string& value, const std::string& accepted);
