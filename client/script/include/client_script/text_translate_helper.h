#pragma once
// The chat translation client: scripts set the options once, then ask for one text in one
// destination language and get the answer on their listener. Texts that are empty, all digits or
// already wholly in the destination language are answered at once with an error; parts matched
// by the split pattern stay untranslated and the answer is put back together around them.
//
// Every request is answered exactly once: a network failure, a time-out, an unreadable reply or
// a reply without translated pieces answers OnError with CODE_REQUEST_FAILED (the service's own
// codes are passed on as they come).
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/component.h"
#include "engine/routine.h"

namespace Tolvane {

class HttpClient;

class ITextTranslate {
 public:
  virtual ~ITextTranslate() = default;
  virtual void OnSuccess(const std::string& resultStr) = 0;
  virtual void OnError(int32_t errCode, const std::string& errMsg) = 0;
};

enum class TextTranslateResultCode : int32_t {
  CODE_SUCCESS = 0,
  CODE_PARAM_MISS = 1021,
  CODE_CHECK_URL_FAIL = 2000,
  CODE_TIMES_LIMIT_OVER_IP = 2001,
  CODE_TIMES_LIMIT_OVER_DEVICE = 2002,
  CODE_TRANSLATE_FAILED_BAIDU = 2003,
  CODE_TRANSLATE_FAILED_GOOGLE = 2004,
  CODE_PARAM_CONTENT_INVALID = 3001,
  CODE_PARAM_DEST_LANGUAGE_INVALID = 3002,
  // Raised by the client: no usable answer (network failure, time-out, unreadable reply, no pieces).
  CODE_REQUEST_FAILED = -1,
};

class TextTranslateOption {
 public:
  TextTranslateOption(int32_t productId, std::string apiKey, int64_t randomDigit, std::string splitMatchRegex,
                      std::string excludeFilterRegex)
      : ProductId(productId),
        ApiKey(std::move(apiKey)),
        RandomDigit(randomDigit),
        SplitMatchRegex(std::move(splitMatchRegex)),
        ExcludeFilterRegex(std::move(excludeFilterRegex)) {}

  int32_t ProductId = 0;
  int32_t Platform() const { return 0; }
  int32_t SS = 0;
  std::optional<std::string> UserId;
  int64_t RoleId = 0;
  int64_t ServerId = 0;
  std::optional<std::string> Imei;
  std::optional<std::string> GameVersion;
  std::optional<std::string> SDKVersion;
  std::optional<std::string> MobileModel;
  std::optional<std::string> MobileSystemVersion;
  std::string ApiKey;
  int64_t RandomDigit = 0;
  std::string SplitMatchRegex;
  std::string ExcludeFilterRegex;
};

// One request's pieces: the texts to translate and the reassembly format (empty when the text is
// sent whole).
struct TranslatePieces {
  std::vector<std::string> pieces;
  std::string format;
};

class TextTranslateBehaviour : public engine::Component {
  ENGINE_COMPONENT(TextTranslateBehaviour, "Tolvane.TextTranslateBehaviour", engine::Component)

 public:
  static inline const std::string SPLIT_FORMAT = "||||";
  static constexpr int32_t kTimeoutSeconds = 15;

  void OnTranslate(const std::string& contentText, int32_t refId, const TextTranslateOption& translateOption,
                   engine::SystemLanguage destinationLocale, std::shared_ptr<ITextTranslate> textTranslateInterface);

  // The request's language number: Chinese and Chinese Simplified 1, Chinese Traditional 2,
  // Japanese 3, Korean 4, others 0.
  static int32_t LanguageNumber(engine::SystemLanguage language);
  // True when the text counts as wholly in the language. A pattern that does not compile
  // counts as matching nothing.
  static bool IsAllDestLanguage(const std::string& text, const std::string& splitMatchRegex,
                                const std::string& excludeFilterRegex, engine::SystemLanguage language);
  static TranslatePieces Split(const std::string& text, const std::string& splitMatchRegex);
  // Puts translated pieces back in their places of the format.
  static std::string Reassemble(const std::string& format, const std::vector<std::string>& translated);
  // The JSON array of the pieces, without blanks.
  static std::string PiecesJson(const std::vector<std::string>& pieces);
  // The JSON request body.
  static std::string RequestBody(const TextTranslateOption& option, int32_t refId, int32_t t,
                                 const std::string& tc);
  static std::string Sign(const TextTranslateOption& option, int32_t t, const std::string& tc);

 protected:
  void OnStep() override;

 private:
  engine::Routine Request(TranslatePieces pieces, int32_t refId, TextTranslateOption option,
                          engine::SystemLanguage language, std::shared_ptr<ITextTranslate> listener);
  int32_t m_inFlight = 0;
};

class TextTranslateHelper {
 public:
  static inline const std::string TRANSLATE_SCENEOBJECT_NAME = "TranslateSceneObject";

  static TextTranslateHelper* GetHelper();

  // The options (none at start).
  const std::shared_ptr<Tolvane::TextTranslateOption>& GetTextTranslateOption() const { return m_option; }
  void SetTextTranslateOption(std::shared_ptr<Tolvane::TextTranslateOption> option) { m_option = std::move(option); }
  // A listener slot the requests do not use.
  std::shared_ptr<ITextTranslate> TextTranslateInterface;

  // std::logic_error "'TextTranslateOption' should to be set." without options.
  void TranslateText(const std::string& contentStr, int32_t refId, engine::SystemLanguage destinationLocale,
                     std::shared_ptr<ITextTranslate> textTranslateInterface);

  // The service's base address (scheme, host and port); a setting without default.
  // The HTTP client the requests use; null: the process's default client.


 private:
  TextTranslateHelper() = default;
  TextTranslateBehaviour* behaviour();

  std::shared_ptr<Tolvane::TextTranslateOption> m_option;
  engine::Ref<TextTranslateBehaviour> m_behaviour;

 public:
  static std::string& ServiceUrl() { return S().ServiceUrl; }
  static std::shared_ptr<HttpClient>& Client() { return S().Client; }

 public:
  // One client's translation service.
  struct State {
    std::string ServiceUrl;
    std::shared_ptr<HttpClient> Client;
    std::unique_ptr<TextTranslateHelper> s_instance;
    std::mutex s_lock;
  };

 private:
  static State& S();
};

}  // namespace Tolvane
