#include "resources/text_translate.h"

#include <mutex>
// g++ 12 reports a false maybe-uninitialized inside <regex> at -O1.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>

#include <nlohmann/json.hpp>

#include "core/logger.h"
#include "engine/console.h"
#include "engine/world.h"
#include "resources/http_client.h"
#include "resources/http_frame_pump.h"
#include "resources/simple_sdk.h"

namespace Tolvane {
namespace {

// UTF-8 to code points (wchar_t holds 32 bits here) and back; a broken sequence becomes U+FFFD.
std::wstring Widen(std::string_view s) {
  std::wstring out;
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + static_cast<size_t>(len) > s.size()) {
      out += L'\uFFFD';
      ++i;
      continue;
    }
    uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1Fu) : len == 3 ? (c & 0x0Fu) : (c & 0x07u);
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
      if ((cc >> 6) != 2) ok = false;
      cp = (cp << 6) | (cc & 0x3Fu);
    }
    out += ok ? static_cast<wchar_t>(cp) : L'\uFFFD';
    i += ok ? static_cast<size_t>(len) : 1;
  }
  return out;
}

std::string Narrow(std::wstring_view s) {
  std::string out;
  for (wchar_t wc : s) {
    const auto cp = static_cast<uint32_t>(wc);
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

// A pattern of the options; none (one error line) when it does not compile.
std::optional<std::wregex> Compile(const std::string& pattern) {
  try {
    return std::wregex(Widen(pattern));
  } catch (const std::regex_error& e) {
    Logger::LogError("[TextTranslateBehaviour] Bad pattern " + pattern + ": " + e.what());
    return std::nullopt;
  }
}

const std::wregex& DefaultFilter() {
  static const std::wregex re(
      L"[\uFF00-\uFFEF\u2E80-\u2EFF\u3000-\u303F\u31C0-\u31EF\u2F00-\u2FDF\u2FF0-\u2FFF\u3100-\u312F"
      L"\u31A0-\u31BF\u4DC0-\u4DFF\uA000-\uA48F\uA490-\uA4CF\u2800-\u28FF\u3200-\u32FF\u3300-\u33FF"
      L"\u2700-\u27BF\u2600-\u26FF\uFE10-\uFE1F\uFE30-\uFE4F]+");
  return re;
}

void ConsoleLine(const std::string& text) { engine::Console::Current().Write(engine::Channel::Plain, text); }

}  // namespace

struct TextTranslateBehaviour::Request {
  std::vector<std::string> pieces;
  int32_t refId = 0;
  Tolvane::TextTranslateOption option;
  engine::SystemLanguage language;
  TextTranslatePtr listener;
  std::string format;
  std::unique_ptr<WebRequest> www;
  bool done() const { return !www || www->IsDone(); }
};

int32_t TextTranslateBehaviour::LanguageNumber(engine::SystemLanguage language) {
  using L = engine::SystemLanguage;
  switch (language) {
    case L::Chinese:
    case L::ChineseSimplified: return 1;
    case L::ChineseTraditional: return 2;
    case L::Japanese: return 3;
    case L::Korean: return 4;
    default: return 0;
  }
}

bool TextTranslateBehaviour::IsAllDestLanguage(const std::string& text, const std::string& splitMatchRegex,
                                               const std::string& excludeFilterRegex,
                                               engine::SystemLanguage language) {
  std::wstring rest = Widen(text);
  if (!splitMatchRegex.empty())
    if (auto re = Compile(splitMatchRegex)) rest = std::regex_replace(rest, *re, L"");
  rest = std::regex_replace(rest, DefaultFilter(), L"");
  std::erase(rest, L' ');
  if (!excludeFilterRegex.empty())
    if (auto re = Compile(excludeFilterRegex)) rest = std::regex_replace(rest, *re, L"");
  if (rest.empty()) return true;
  using L = engine::SystemLanguage;
  if (language == L::Chinese || language == L::ChineseSimplified)
    return std::regex_match(rest, std::wregex(L"^[0-9\u4e00-\u9fa5]+$"));
  if (language == L::English) return std::regex_match(rest, std::wregex(L"^[a-zA-Z0-9]+$"));
  return false;
}

void TextTranslateBehaviour::SplitText(const std::string& text, const std::string& splitMatchRegex, std::string& format,
                                       std::vector<std::string>& pieces) {
  format.clear();
  pieces.clear();
  std::optional<std::wregex> re;
  if (!splitMatchRegex.empty()) re = Compile(splitMatchRegex);
  const std::wstring w = Widen(text);
  std::vector<std::pair<size_t, size_t>> matches;
  if (re)
    for (auto it = std::wsregex_iterator(w.begin(), w.end(), *re); it != std::wsregex_iterator(); ++it)
      if (it->length(0) > 0) matches.emplace_back(static_cast<size_t>(it->position(0)), static_cast<size_t>(it->length(0)));
  if (matches.empty()) {
    pieces.push_back(text);
    return;
  }
  std::wstring f;
  if (matches.front().first != 0) {
    f += Widen(SPLIT_FORMAT);
    pieces.push_back(Narrow(w.substr(0, matches.front().first)));
  }
  for (size_t i = 0; i < matches.size(); ++i) {
    const auto [start, len] = matches[i];
    f += w.substr(start, len);
    const size_t end = start + len;
    if (i + 1 < matches.size() && matches[i + 1].first > end) {
      f += Widen(SPLIT_FORMAT);
      pieces.push_back(Narrow(w.substr(end, matches[i + 1].first - end)));
    }
  }
  const size_t lastEnd = matches.back().first + matches.back().second;
  if (lastEnd < w.size()) {
    f += Widen(SPLIT_FORMAT);
    pieces.push_back(Narrow(w.substr(lastEnd)));
  }
  format = Narrow(f);
}

std::string TextTranslateBehaviour::Reassemble(const std::string& format, const std::vector<std::string>& pieces) {
  std::string out;
  size_t start = 0, piece = 0;
  for (;;) {
    const size_t at = format.find(SPLIT_FORMAT, start);
    if (at == std::string::npos) {
      out += format.substr(start);
      return out;
    }
    out += format.substr(start, at - start);
    if (piece < pieces.size()) out += pieces[piece];
    ++piece;
    start = at + SPLIT_FORMAT.size();
  }
}

std::string TextTranslateBehaviour::PiecesJson(const std::vector<std::string>& pieces) {
  return nlohmann::json(pieces).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void TextTranslateBehaviour::OnTranslate(const std::string& contentText, int32_t refId,
                                         const TextTranslateOption& translateOption,
                                         engine::SystemLanguage destinationLocale, TextTranslatePtr listener) {
  const bool digits = !contentText.empty() && contentText.find_first_not_of("0123456789") == std::string::npos;
  if (contentText.empty() || digits) {
    ConsoleLine(contentText.empty() ? "Content is Empty!" : "Content can not be filled by digit all!");
    if (listener) listener->OnError(TextTranslateResultCode::CODE_PARAM_CONTENT_INVALID, "content invalid");
    return;
  }
  if (IsAllDestLanguage(contentText, translateOption.SplitMatchRegex, translateOption.ExcludeFilterRegex,
                        destinationLocale)) {
    if (listener)
      listener->OnError(TextTranslateResultCode::CODE_PARAM_DEST_LANGUAGE_INVALID,
                        "Content is all match dest language!");
    return;
  }
  auto request = std::make_shared<Request>(Request{{}, refId, translateOption, destinationLocale, std::move(listener), {}, {}});
  SplitText(contentText, translateOption.SplitMatchRegex, request->format, request->pieces);
  StartRoutine(RequestRoutine(request));
}

engine::Routine TextTranslateBehaviour::RequestRoutine(std::shared_ptr<Request> request) {
  const auto& o = request->option;
  const int32_t t = LanguageNumber(request->language);
  const std::string tc = PiecesJson(request->pieces);
  const std::string sign = sdkutil::Md5Hex(std::to_string(o.ProductId) + "0" + std::to_string(t) + tc +
                                           std::to_string(o.RandomDigit) + o.ApiKey);
  auto text = [](const std::optional<std::string>& v) { return v ? nlohmann::ordered_json(*v) : nlohmann::ordered_json(); };
  nlohmann::ordered_json body;
  body["p"] = o.ProductId;
  body["pf"] = 0;
  body["rd"] = o.RandomDigit;
  body["ref"] = request->refId;
  body["rid"] = o.RoleId;
  body["sd"] = text(o.Imei);
  body["sid"] = o.ServerId;
  body["sign"] = sign;
  body["t"] = t;
  body["tc"] = tc;
  body["u"] = text(o.UserId);
  body["ss"] = o.SS;
  body["gv"] = text(o.GameVersion);
  body["msv"] = text(o.MobileSystemVersion);
  body["mm"] = text(o.MobileModel);
  body["sv"] = text(o.SDKVersion);
  const std::string url = TextTranslateHelper::ServiceUrl + "/trans/p/" + std::to_string(o.ProductId) + "/pf/0/t/" +
                          std::to_string(t);
  HttpFramePump::Ensure();
  request->www = WebRequest::PostJson(url, body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  request->www->SetTimeout(kTimeoutSeconds);
  request->www->Send();
  co_await *request;

  auto fail = [&](int32_t code, const std::string& msg) {
    if (request->listener) request->listener->OnError(code, msg);
  };
  if (request->www->IsNetworkError()) {
    ConsoleLine(request->www->Error());
    fail(TextTranslateResultCode::CODE_REQUEST_FAILED, request->www->Error());
    co_return;
  }
  auto reply = nlohmann::json::parse(request->www->Text(), nullptr, false);
  if (!reply.is_object() || !reply.contains("code") || !reply["code"].is_number_integer()) {
    fail(TextTranslateResultCode::CODE_REPLY_INVALID, "reply unreadable");
    co_return;
  }
  const auto code = reply["code"].get<int64_t>();
  if (code != 0) {
    const std::string msg = reply.contains("msg") && reply["msg"].is_string() ? reply["msg"].get<std::string>() : "";
    fail(code > INT32_MAX || code < INT32_MIN ? TextTranslateResultCode::CODE_REPLY_INVALID : static_cast<int32_t>(code),
         msg);
    co_return;
  }
  std::vector<std::string> translated;
  if (reply.contains("data") && reply["data"].is_object() && reply["data"].contains("tr") &&
      reply["data"]["tr"].is_string()) {
    auto tr = nlohmann::json::parse(reply["data"]["tr"].get<std::string>(), nullptr, false);
    if (tr.is_array())
      for (const auto& p : tr)
        if (p.is_string()) translated.push_back(p.get<std::string>());
  }
  if (translated.empty()) {
    fail(TextTranslateResultCode::CODE_REPLY_INVALID, "no translation in the reply");
    co_return;
  }
  if (request->listener)
    request->listener->OnSuccess(request->format.empty() ? translated.front() : Reassemble(request->format, translated));
}

// ---- helper ----

namespace {
std::mutex g_helperLock;
}

TextTranslateHelper& TextTranslateHelper::GetHelper() {
  if (!instance_) {
    std::lock_guard lock(g_helperLock);
    if (!instance_) instance_.reset(new TextTranslateHelper());
  }
  if (!instance_->behaviour_) {
    auto& obj = engine::SceneObject::Create(TRANSLATE_SCENEOBJECT_NAME);
    instance_->behaviour_ = &obj.AddComponent<TextTranslateBehaviour>();
    engine::MarkPersistent(obj);
    instance_->object_ = &obj;
  }
  return *instance_;
}

bool TextTranslateHelper::TranslateText(const std::string& contentStr, int32_t refId,
                                        engine::SystemLanguage destinationLocale, TextTranslatePtr listener) {
  if (!TextTranslateOption) {
    Logger::LogError("[TextTranslateHelper] 'TextTranslateOption' should to be set.");
    return false;
  }
  if (auto* b = behaviour_.get()) b->OnTranslate(contentStr, refId, *TextTranslateOption, destinationLocale, std::move(listener));
  return true;
}

ENGINE_RESET_HOOK(&TextTranslateHelper::ResetClassState);
void TextTranslateHelper::ResetClassState() {
  instance_.reset();
  ServiceUrl.clear();
}

}  // namespace Tolvane
