/*
 * Sends chat text to a translation service and hands the result, or an error code, to a listener.
 * OnTranslate turns away content that needs no request, then Split cuts out the parts the script's
 * pattern protects, and the Request routine posts the remaining pieces as signed JSON. While a
 * reply is outstanding, m_inFlight makes OnStep pump the HTTP client. The reply's pieces go back
 * between the protected parts through Reassemble. TextTranslateHelper owns the behaviour and the
 * options, which must be set before TranslateText is called.
 */
#include "client_script/text_translate_helper.h"

// g++ 12 reports std::regex's own state objects as maybe uninitialised at -O1 (a known false
// positive inside the library's templates, instantiated here).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <regex>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "core/logger.h"
#include "core/world_owned.h"
#include "client_script/script_services.h"
#include "core/utf16.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "resources/http_client.h"
#include "resources/web_request.h"

namespace Tolvane {

namespace {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// Script patterns run over at most this many characters: the regex engine recurses over the
// input, so a hostile chat text must not reach it whole. Longer texts are sent whole.
constexpr size_t kMaxPatternText = 4096;

// Gives one wchar_t per code point, so that match offsets and character classes count characters
// and not UTF-8 bytes. The byte count is an upper bound for the reserve. The loop moves on by
// cp.bytes, so DecodeAt has to report at least one byte.
std::wstring Wide(std::string_view text) {
  std::wstring out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    Utf16::CodePoint cp = Utf16::DecodeAt(text, i);
    out.push_back(static_cast<wchar_t>(cp.code));
    i += cp.bytes;
  }
  return out;
}

std::string Narrow(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  for (wchar_t c : text) Utf16::AppendUtf8(out, static_cast<char32_t>(c));
  return out;
}

// A script's pattern; none (logged) when it does not compile.
std::optional<std::wregex> Compile(const std::string& pattern) {
  // An empty pattern counts as no pattern and is not logged. Callers treat it like one that failed
  // to compile: nothing is cut out.
  if (pattern.empty()) return std::nullopt;
  try {
    return std::wregex(Wide(pattern), std::regex::ECMAScript);
  } catch (const std::regex_error& e) {
    Logger::LogError("[TextTranslateBehaviour] Bad pattern " + pattern + ": " + e.what());
    return std::nullopt;
  }
}

// Offsets into the wide text, not into the UTF-8 original; use them just with the string that was
// searched.
struct Match {
  size_t start, length;
};

std::vector<Match> Matches(const std::wstring& text, const std::wregex& re) {
  std::vector<Match> out;
  // The limit counts wide characters: a text of 4096 is still searched, one of 4097 yields no
  // matches.
  if (text.size() > kMaxPatternText) return out;
  try {
    for (std::wsregex_iterator it(text.begin(), text.end(), re), end; it != end; ++it) {
      if (it->length(0) == 0) continue;  // empty matches protect nothing
      out.push_back({static_cast<size_t>(it->position(0)), static_cast<size_t>(it->length(0))});
    }
  } catch (const std::regex_error&) {
    // The engine can also throw while matching. The matches found so far are dropped, so the text
    // counts as having none instead of being half split.
    out.clear();
  }
  return out;
}

// Copies the gaps between matches. "ab12cd" with a digit pattern has one match at 2 of length 2,
// so "ab" is copied, at becomes 4 and the tail "cd" follows, giving "abcd". Matches come in order
// and do not overlap, which keeps m.start - at from wrapping below zero.
std::wstring RemoveMatches(const std::wstring& text, const std::wregex& re) {
  std::wstring out;
  size_t at = 0;
  for (const Match& m : Matches(text, re)) {
    out.append(text, at, m.start - at);
    at = m.start + m.length;
  }
  out.append(text, at, std::wstring::npos);
  return out;
}

// The character classes the destination test ignores.
bool IsFiltered(wchar_t c) {
  // Both ends are inclusive. ASCII punctuation is in none of these ranges, so a "!" stays in the
  // text and fails the letter and digit tests unless one of the script's patterns removes it.
  static constexpr std::pair<char32_t, char32_t> kRanges[] = {
      {0xFF00, 0xFFEF}, {0x2E80, 0x2EFF}, {0x3000, 0x303F}, {0x31C0, 0x31EF}, {0x2F00, 0x2FDF}, {0x2FF0, 0x2FFF},
      {0x3100, 0x312F}, {0x31A0, 0x31BF}, {0x4DC0, 0x4DFF}, {0xA000, 0xA48F}, {0xA490, 0xA4CF}, {0x2800, 0x28FF},
      {0x3200, 0x32FF}, {0x3300, 0x33FF}, {0x2700, 0x27BF}, {0x2600, 0x26FF}, {0xFE10, 0xFE1F}, {0xFE30, 0xFE4F},
  };
  const auto code = static_cast<char32_t>(c);
  for (auto [lo, hi] : kRanges)
    if (code >= lo && code <= hi) return true;
  return false;
}

bool IsAsciiDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
bool IsAsciiLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }
// Tests one block of Han characters. Kana lie outside it, so Japanese text with kana does not pass
// as Chinese, while text of Han characters alone does.
bool IsHan(wchar_t c) { return c >= 0x4E00 && c <= 0x9FA5; }

std::string Md5Hex(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  // A failed digest gives an empty string, which then goes out as the signature; no exception is
  // raised.
  if (EVP_Digest(text.data(), text.size(), digest, &len, EVP_md5(), nullptr) != 1) return {};
  std::string out;
  // Two hex digits and the terminating zero that snprintf writes.
  char hex[3];
  for (unsigned int i = 0; i < len; ++i) {
    std::snprintf(hex, sizeof hex, "%02x", digest[i]);
    out += hex;
  }
  return out;
}

void Answer(const std::shared_ptr<ITextTranslate>& listener, TextTranslateResultCode code, const std::string& msg) {
  if (listener) listener->OnError(static_cast<int32_t>(code), msg);
}


}  // namespace

// The instance and its lock are fields of the ScriptServices that CurrentOrWorld finds, so look
// them up through this call and do not keep the reference where the current world may change.
TextTranslateHelper::State& TextTranslateHelper::S() { return CurrentOrWorld<Script::ScriptServices>().textTranslate; }

// ---- behaviour ----

int32_t TextTranslateBehaviour::LanguageNumber(engine::SystemLanguage language) {
  using L = engine::SystemLanguage;
  // The number goes into the URL, the body and the signature. Languages without a case, English
  // among them, are sent as 0.
  switch (language) {
    case L::Chinese:
    case L::ChineseSimplified: return 1;
    case L::ChineseTraditional: return 2;
    case L::Japanese: return 3;
    case L::Korean: return 4;
    default: return 0;
  }
}

// Tells whether translating would be pointless. Without patterns, "hi 42" for English shrinks to
// "hi42", which is all letters and digits, so the answer is true; "hi!" keeps its "!" and gives
// false.
bool TextTranslateBehaviour::IsAllDestLanguage(const std::string& text, const std::string& splitMatchRegex,
                                               const std::string& excludeFilterRegex, engine::SystemLanguage language) {
  std::wstring rest = Wide(text);
  if (auto split = Compile(splitMatchRegex)) rest = RemoveMatches(rest, *split);
  std::erase_if(rest, [](wchar_t c) { return IsFiltered(c) || c == L' '; });
  // Runs after spaces and filtered characters are gone, so an exclude pattern that needs a space
  // cannot match here.
  if (auto exclude = Compile(excludeFilterRegex)) rest = RemoveMatches(rest, *exclude);
  // Nothing left means the text was made up of protected, filtered or excluded characters,
  // whatever the destination language.
  if (rest.empty()) return true;
  using L = engine::SystemLanguage;
  if (language == L::Chinese || language == L::ChineseSimplified)
    return std::all_of(rest.begin(), rest.end(), [](wchar_t c) { return IsAsciiDigit(c) || IsHan(c); });
  if (language == L::English)
    return std::all_of(rest.begin(), rest.end(), [](wchar_t c) { return IsAsciiDigit(c) || IsAsciiLetter(c); });
  // Other destinations have no character test, so their text goes to the service unless nothing
  // was left of it above.
  return false;
}

// Cuts the text into pieces to translate and a format that holds the protected parts, with
// SPLIT_FORMAT where each piece was. With a pattern matching "[a]", "hi [a] yo" gives the pieces
// "hi " and " yo" and the format marker, "[a]", marker.
TranslatePieces TextTranslateBehaviour::Split(const std::string& text, const std::string& splitMatchRegex) {
  TranslatePieces out;
  auto re = Compile(splitMatchRegex);
  const std::wstring wide = Wide(text);
  const std::vector<Match> matches = re ? Matches(wide, *re) : std::vector<Match>{};
  if (matches.empty()) {
    // The format stays empty here, which tells Request to use the first translated piece as the
    // whole answer.
    out.pieces.push_back(text);
    return out;
  }
  std::wstring format;
  // Adds the marker and the piece together, so the nth marker in the format belongs to the nth
  // piece. Reassemble depends on that.
  auto piece = [&](size_t from, size_t to) {
    format += Wide(SPLIT_FORMAT);
    out.pieces.push_back(Narrow(std::wstring_view(wide).substr(from, to - from)));
  };
  if (matches.front().start != 0) piece(0, matches.front().start);
  for (size_t i = 0; i < matches.size(); ++i) {
    const Match& m = matches[i];
    format.append(wide, m.start, m.length);
    const size_t end = m.start + m.length;
    // Touching matches have no gap between them and must not produce an empty piece.
    if (i + 1 < matches.size() && matches[i + 1].start > end) piece(end, matches[i + 1].start);
  }
  const size_t lastEnd = matches.back().start + matches.back().length;
  if (lastEnd < wide.size()) piece(lastEnd, wide.size());
  out.format = Narrow(format);
  return out;
}

// Fills the markers in order. If there are fewer translations than markers, the leftover markers
// vanish; surplus translations are ignored.
std::string TextTranslateBehaviour::Reassemble(const std::string& format, const std::vector<std::string>& translated) {
  std::string out;
  size_t at = 0, index = 0;
  for (;;) {
    const size_t next = format.find(SPLIT_FORMAT, at);
    if (next == std::string::npos) {
      out.append(format, at, std::string::npos);
      return out;
    }
    out.append(format, at, next - at);
    if (index < translated.size()) out += translated[index];
    ++index;
    at = next + SPLIT_FORMAT.size();
  }
}

std::string TextTranslateBehaviour::PiecesJson(const std::vector<std::string>& pieces) {
  // Compact output without line breaks. Invalid UTF-8 is replaced, since the default handler would
  // throw on it.
  return Json(pieces).dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string TextTranslateBehaviour::Sign(const TextTranslateOption& option, int32_t t, const std::string& tc) {
  // The fields are joined without separators, in an order the service has to repeat to get the
  // same digest. tc must be the very string sent in the body.
  return Md5Hex(std::to_string(option.ProductId) + std::to_string(option.Platform()) + std::to_string(t) + tc +
                std::to_string(option.RandomDigit) + option.ApiKey);
}

std::string TextTranslateBehaviour::RequestBody(const TextTranslateOption& o, int32_t refId, int32_t t,
                                                const std::string& tc) {
  // An unset option is sent as null, so its key is still present in the body.
  auto text = [](const std::optional<std::string>& v) { return v ? OrderedJson(*v) : OrderedJson(nullptr); };
  // The ordered type writes the keys in the order they are added below; plain Json would sort
  // them.
  OrderedJson body;
  body["p"] = o.ProductId;
  body["pf"] = o.Platform();
  body["rd"] = o.RandomDigit;
  body["ref"] = refId;
  body["rid"] = o.RoleId;
  body["sd"] = text(o.Imei);
  body["sid"] = o.ServerId;
  body["sign"] = Sign(o, t, tc);
  body["t"] = t;
  // tc is already JSON text and goes in as a string, so the service receives an array encoded
  // within a string.
  body["tc"] = tc;
  body["u"] = text(o.UserId);
  body["ss"] = o.SS;
  body["gv"] = text(o.GameVersion);
  body["msv"] = text(o.MobileSystemVersion);
  body["mm"] = text(o.MobileModel);
  body["sv"] = text(o.SDKVersion);
  return body.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

void TextTranslateBehaviour::OnTranslate(const std::string& contentText, int32_t refId,
                                         const TextTranslateOption& translateOption,
                                         engine::SystemLanguage destinationLocale,
                                         std::shared_ptr<ITextTranslate> textTranslateInterface) {
  if (contentText.empty()) {
    Logger::Log("Content is Empty!");
    Answer(textTranslateInterface, TextTranslateResultCode::CODE_PARAM_CONTENT_INVALID, "content invalid");
    return;
  }
  // all_of is true for an empty range, so the empty check has to come first to get its own log
  // line.
  if (std::all_of(contentText.begin(), contentText.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    Logger::Log("Content can not be filled by digit all!");
    Answer(textTranslateInterface, TextTranslateResultCode::CODE_PARAM_CONTENT_INVALID, "content invalid");
    return;
  }
  if (IsAllDestLanguage(contentText, translateOption.SplitMatchRegex, translateOption.ExcludeFilterRegex,
                        destinationLocale)) {
    Answer(textTranslateInterface, TextTranslateResultCode::CODE_PARAM_DEST_LANGUAGE_INVALID,
           "Content is all match dest language!");
    return;
  }
  // Uses the same pattern as the test above. A text the pattern covers entirely was answered
  // there, so at least one piece results here.
  TranslatePieces pieces = Split(contentText, translateOption.SplitMatchRegex);
  StartRoutine(Request(std::move(pieces), refId, translateOption, destinationLocale, std::move(textTranslateInterface)));
}

void TextTranslateBehaviour::OnStep() {
  if (m_inFlight <= 0) return;
  auto client = TextTranslateHelper::Client() ? TextTranslateHelper::Client() : HttpClient::Default();
  if (client) client->Pump();
}

// A coroutine that takes its parameters by value: the caller's option and strings may change or be
// gone by the time the reply arrives, and the frame keeps its own copies.
engine::Routine TextTranslateBehaviour::Request(TranslatePieces pieces, int32_t refId, TextTranslateOption option,
                                                engine::SystemLanguage language,
                                                std::shared_ptr<ITextTranslate> listener) {
  const int32_t t = LanguageNumber(language);
  const std::string tc = PiecesJson(pieces.pieces);
  const std::string url = TextTranslateHelper::ServiceUrl() + "/trans/p/" + std::to_string(option.ProductId) + "/pf/" +
                          std::to_string(option.Platform()) + "/t/" + std::to_string(t);
  std::shared_ptr<WebRequest> request(
      WebRequest::PostJson(url, RequestBody(option, refId, t, tc), TextTranslateHelper::Client()).release());
  request->SetTimeout(kTimeoutSeconds);
  WebRequestUtil::BasicSetup(*request);
  if (!request->Send()) {
    Answer(listener, TextTranslateResultCode::CODE_REQUEST_FAILED, "request not sent");
    co_return;
  }
  // Counted after a successful Send and taken back right after the wait, so the early return above
  // leaves the count unchanged.
  ++m_inFlight;
  // A named wait with a plain pointer: g++ 12 destroys temporaries of a co_await expression
  // twice, which a captured shared pointer does not survive. The frame keeps the request.
  engine::Until replied{[req = request.get()] { return req->IsDone(); }};
  co_await replied;
  --m_inFlight;

  if (request->IsNetworkError()) {
    Logger::LogError("[TextTranslateBehaviour] " + request->Error());
    Answer(listener, TextTranslateResultCode::CODE_REQUEST_FAILED, request->Error());
    co_return;
  }
  // Parsing without exceptions yields a discarded value for bad JSON, which the next check turns
  // into an error answer.
  Json reply = Json::parse(request->Text(), nullptr, false);
  if (reply.is_discarded() || !reply.is_object() || !reply.contains("code") || !reply["code"].is_number_integer()) {
    Answer(listener, TextTranslateResultCode::CODE_REQUEST_FAILED, "unreadable reply");
    co_return;
  }
  const int64_t code = reply["code"].get<int64_t>();
  if (code != 0) {
    const std::string msg = reply.contains("msg") && reply["msg"].is_string() ? reply["msg"].get<std::string>() : "";
    // A non-zero code from the service reaches the listener as it came, even if the enum has no
    // name for it.
    Answer(listener, static_cast<TextTranslateResultCode>(static_cast<int32_t>(code)), msg);
    co_return;
  }
  std::vector<std::string> translated;
  if (reply.contains("data") && reply["data"].is_object() && reply["data"].contains("tr") &&
      reply["data"]["tr"].is_string()) {
    // The field "tr" is a string that itself contains a JSON array, hence the second parse. If
    // that fails, the value is no array and the list stays empty.
    Json tr = Json::parse(reply["data"]["tr"].get<std::string>(), nullptr, false);
    if (tr.is_array())
      for (const auto& piece : tr)
        if (piece.is_string()) translated.push_back(piece.get<std::string>());
  }
  if (translated.empty()) {
    Answer(listener, TextTranslateResultCode::CODE_REQUEST_FAILED, "no translation in the reply");
    co_return;
  }
  if (listener) listener->OnSuccess(pieces.format.empty() ? translated.front() : Reassemble(pieces.format, translated));
}

// ---- helper ----

TextTranslateHelper* TextTranslateHelper::GetHelper() {
  if (!S().s_instance) {
    std::lock_guard<std::mutex> guard(S().s_lock);
    if (!S().s_instance) {
      S().s_instance.reset(new TextTranslateHelper());
      // Creates the scene object together with the helper instead of at the first translation.
      S().s_instance->behaviour();
    }
  }
  return S().s_instance.get();
}

TextTranslateBehaviour* TextTranslateHelper::behaviour() {
  if (!m_behaviour) {
    auto& go = engine::SceneObject::Create(TRANSLATE_SCENEOBJECT_NAME);
    engine::MarkPersistent(go);
    m_behaviour = engine::Ref<TextTranslateBehaviour>(&go.AddComponent<TextTranslateBehaviour>());
  }
  return m_behaviour.get();
}

void TextTranslateHelper::TranslateText(const std::string& contentStr, int32_t refId,
                                        engine::SystemLanguage destinationLocale,
                                        std::shared_ptr<ITextTranslate> textTranslateInterface) {
  // Without options this throws to the caller, and the listener is not told.
  if (!m_option) throw std::logic_error("'TextTranslateOption' should to be set.");
  behaviour()->OnTranslate(contentStr, refId, *m_option, destinationLocale, std::move(textTranslateInterface));
}

}  // namespace Tolvane
