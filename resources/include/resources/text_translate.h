#pragma once
// The chat translation client: checks a text, keeps the parts a pattern protects out of the
// translation, signs the request (MD5) and posts it as JSON to the translation service, and
// answers the caller's listener with the text put back together. Every request that is sent
// has a time-out and ends with exactly one answer: a failure of the network, a reply that
// cannot be read or a success without translated pieces answer OnError with the client's
// own codes. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/application.h"
#include "engine/component.h"
#include "engine/ref.h"
#include "engine/routine.h"
#include "engine/scene_object.h"

namespace Tolvane {

class ITextTranslate {
 public:
  virtual ~ITextTranslate() = default;
  virtual void OnSuccess(std::string resultStr) = 0;
  virtual void OnError(int32_t errCode, std::string errMsg) = 0;
};
using TextTranslatePtr = std::shared_ptr<ITextTranslate>;

struct TextTranslateResultCode {
  static constexpr int32_t CODE_SUCCESS = 0;
  static constexpr int32_t CODE_PARAM_MISS = 1021;
  static constexpr int32_t CODE_CHECK_URL_FAIL = 2000;
  static constexpr int32_t CODE_TIMES_LIMIT_OVER_IP = 2001;
  static constexpr int32_t CODE_TIMES_LIMIT_OVER_DEVICE = 2002;
  static constexpr int32_t CODE_TRANSLATE_FAILED_BAIDU = 2003;
  static constexpr int32_t CODE_TRANSLATE_FAILED_GOOGLE = 2004;
  static constexpr int32_t CODE_PARAM_CONTENT_INVALID = 3001;
  static constexpr int32_t CODE_PARAM_DEST_LANGUAGE_INVALID = 3002;
  // The client's own: no usable answer (network failure, time-out) and an unreadable or empty reply.
  static constexpr int32_t CODE_REQUEST_FAILED = 3003;
  static constexpr int32_t CODE_REPLY_INVALID = 3004;
};

class TextTranslateOption {
 public:
  TextTranslateOption(int32_t productId, std::string apiKey, int64_t randomDigit, std::string splitMatchRegex,
                      std::string excludeFilterRegex)
      : ProductId(productId),
        RandomDigit(randomDigit),
        ApiKey(std::move(apiKey)),
        SplitMatchRegex(std::move(splitMatchRegex)),
        ExcludeFilterRegex(std::move(excludeFilterRegex)) {}

  int32_t ProductId = 0;
  static constexpr int32_t Platform = 0;
  int32_t SS = 0;
  std::optional<std::string> UserId;
  int64_t RoleId = 0;
  int64_t ServerId = 0;
  std::optional<std::string> Imei, GameVersion, SDKVersion, MobileModel, MobileSystemVersion;
  int64_t RandomDigit = 0;
  std::string ApiKey;
  std::string SplitMatchRegex;
  std::string ExcludeFilterRegex;
};

class TextTranslateBehaviour final : public engine::Component {
  ENGINE_COMPONENT(TextTranslateBehaviour, "Tolvane.TextTranslateBehaviour", engine::Component)

 public:
  static constexpr std::string_view SPLIT_FORMAT = "||||";
  static constexpr int32_t kTimeoutSeconds = 15;

  void OnTranslate(const std::string& contentText, int32_t refId, const Tolvane::TextTranslateOption& translateOption,
                   engine::SystemLanguage destinationLocale, TextTranslatePtr textTranslateInterface);

  // The request's language number: Chinese (simplified) 1, traditional 2, Japanese 3, Korean 4, else 0.
  static int32_t LanguageNumber(engine::SystemLanguage language);
  // Whether the text is already wholly in the destination language.
  static bool IsAllDestLanguage(const std::string& text, const std::string& splitMatchRegex,
                                const std::string& excludeFilterRegex, engine::SystemLanguage language);
  // The reassembly format and the pieces to translate; an empty format when nothing matched.
  static void SplitText(const std::string& text, const std::string& splitMatchRegex, std::string& format,
                        std::vector<std::string>& pieces);
  // The format with each placeholder filled by the next translated piece.
  static std::string Reassemble(const std::string& format, const std::vector<std::string>& pieces);
  // The pieces as a compact JSON array.
  static std::string PiecesJson(const std::vector<std::string>& pieces);

 private:
  struct Request;
  engine::Routine RequestRoutine(std::shared_ptr<Request> request);
};

class TextTranslateHelper {
 public:
  static constexpr const char* TRANSLATE_SCENEOBJECT_NAME = "TranslateSceneObject";

  static TextTranslateHelper& GetHelper();

  std::optional<Tolvane::TextTranslateOption> TextTranslateOption;
  TextTranslatePtr TextTranslateInterface;
  // The translation service's base address (scheme, host and port); a setting with no default.
  static inline std::string ServiceUrl;

  // False (and an error line) when no options are set.
  bool TranslateText(const std::string& contentStr, int32_t refId, engine::SystemLanguage destinationLocale,
                     TextTranslatePtr textTranslateInterface);

  static void ResetClassState();

 private:
  TextTranslateHelper() = default;
  engine::Ref<engine::SceneObject> object_;
  engine::Ref<TextTranslateBehaviour> behaviour_;
  static inline std::unique_ptr<TextTranslateHelper> instance_;
};

}  // namespace Tolvane
