// The chat translation client against a local translation service on 127.0.0.1.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cdn/cdn_peer.h"
#include "client_script/text_translate_helper.h"
#include "engine/application.h"
#include "engine/scene_object.h"
#include "engine_testing/testing.h"
#include "resources/curl_transport.h"
#include "resources/http_client.h"
#include "resources/web_request.h"

namespace {

using namespace std::chrono_literals;
using engine::SystemLanguage;
using Tolvane::TextTranslateBehaviour;
using Tolvane::TextTranslateHelper;
using Tolvane::TextTranslateOption;

class Recorder final : public Tolvane::ITextTranslate {
 public:
  std::vector<std::string> answers;
  void OnSuccess(const std::string& text) override { answers.push_back("ok " + text); }
  void OnError(int32_t code, const std::string& msg) override {
    answers.push_back("error " + std::to_string(code) + " " + msg);
  }
};

class TranslateTest : public engine::testing::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    peer_ = std::make_unique<cdn::CdnPeer>(cdn::CdnPeer::Options{});
    ASSERT_TRUE(peer_->Start());
    TextTranslateHelper::ServiceUrl() = peer_->BaseUrl();
    TextTranslateHelper::Client() =
        Tolvane::HttpClient::Create(std::make_shared<Tolvane::CurlTransport>(), [this] { return now_; });
    auto option = std::make_shared<TextTranslateOption>(7, "key", 99, "", "");
    option->UserId = "u1";
    helper()->SetTextTranslateOption(option);
  }
  void TearDown() override {
    TextTranslateHelper::Client().reset();
    peer_.reset();
    Tolvane::HttpClient::ResetClassState();
    WorldFixture::TearDown();
  }
  TextTranslateHelper* helper() { return TextTranslateHelper::GetHelper(); }
  std::shared_ptr<TextTranslateOption> option() { return helper()->GetTextTranslateOption(); }

  // Answers the translation path with this reply, for every request.
  void Reply(const std::string& body, int status = 200, std::chrono::milliseconds delay = 0ms) {
    cdn::Answer a;
    a.status = status;
    a.body = body;
    a.contentType = "application/json";
    a.delay = delay;
    peer_->Script("/trans/p/7/pf/0/t/" + std::to_string(t_), a);
  }
  static std::string Translated(const std::vector<std::string>& pieces) {
    nlohmann::json reply = {{"code", 0}, {"msg", "ok"}, {"data", {{"tr", nlohmann::json(pieces).dump()}}}};
    return reply.dump();
  }
  std::shared_ptr<Recorder> Translate(const std::string& text, SystemLanguage lang = SystemLanguage::English) {
    auto r = std::make_shared<Recorder>();
    helper()->TranslateText(text, 3, lang, r);
    return r;
  }
  bool Answered(const Recorder& r) {
    return StepUntil(
        [&] {
          TextTranslateHelper::Client()->Wait(5);
          return !r.answers.empty();
        },
        2000);
  }

  std::unique_ptr<cdn::CdnPeer> peer_;
  int64_t now_ = 0;
  int t_ = 0;
};

TEST_F(TranslateTest, InvalidTextsAreAnsweredAtOnceWithoutARequest) {
  struct Case {
    std::string text;
    SystemLanguage lang;
    std::string exclude;
    std::string expected;
  } cases[] = {
      {"", SystemLanguage::English, "", "error 3001 content invalid"},
      {"12345", SystemLanguage::Japanese, "", "error 3001 content invalid"},
      {"hello world 42", SystemLanguage::English, "", "error 3002 Content is all match dest language!"},
      {"你好 2024", SystemLanguage::ChineseSimplified, "", "error 3002 Content is all match dest language!"},
      {"hello, world", SystemLanguage::English, ",", "error 3002 Content is all match dest language!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    option()->ExcludeFilterRegex = c.exclude;
    EXPECT_EQ(Translate(c.text, c.lang)->answers, std::vector<std::string>{c.expected});
  }
  EXPECT_EQ(peer_->RequestCount(), 0u);
  EXPECT_TRUE(console().Has("Content is Empty!"));
  EXPECT_TRUE(console().Has("Content can not be filled by digit all!"));
}

TEST_F(TranslateTest, TextsNotWhollyInTheLanguageAreSentSignedAndAnswered) {
  t_ = 2;
  Reply(Translated({"你好，世界"}));
  auto r = Translate("你好 2024", SystemLanguage::ChineseTraditional);
  ASSERT_TRUE(Answered(*r));
  EXPECT_EQ(r->answers, std::vector<std::string>{"ok 你好，世界"});

  t_ = 0;
  Reply(Translated({"bonjour"}));
  auto comma = Translate("hello, world");
  ASSERT_TRUE(Answered(*comma));
  EXPECT_EQ(comma->answers, std::vector<std::string>{"ok bonjour"});

  auto requests = peer_->Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].method, "POST");
  EXPECT_EQ(requests[1].path, "/trans/p/7/pf/0/t/0");
  nlohmann::ordered_json body = nlohmann::ordered_json::parse(requests[1].body);
  std::vector<std::string> keys;
  for (auto& [k, v] : body.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"p", "pf", "rd", "ref", "rid", "sd", "sid", "sign", "t", "tc", "u", "ss",
                                             "gv", "msv", "mm", "sv"}));
  EXPECT_EQ(body["tc"], "[\"hello, world\"]");
  EXPECT_EQ(body["u"], "u1");
  EXPECT_TRUE(body["gv"].is_null());
  EXPECT_EQ(body["ref"], 3);
  EXPECT_EQ(body["sign"], TextTranslateBehaviour::Sign(*option(), 0, "[\"hello, world\"]"));
  EXPECT_EQ(body["sign"].get<std::string>().size(), 32u);
}

TEST_F(TranslateTest, ProtectedPartsStayAndTheAnswerIsReassembled) {
  option()->SplitMatchRegex = "\\[[a-z0-9]+\\]";
  Reply(Translated({"X", "Y"}));
  auto r = Translate("Ahoj [e12] nazdar", SystemLanguage::French);
  ASSERT_TRUE(Answered(*r));
  EXPECT_EQ(r->answers, std::vector<std::string>{"ok X[e12]Y"});
  nlohmann::json body = nlohmann::json::parse(peer_->Requests().at(0).body);
  EXPECT_EQ(body["tc"], "[\"Ahoj \",\" nazdar\"]");

  // Placement rules of the reassembly format.
  auto pieces = TextTranslateBehaviour::Split("[a][b]mid[c]", option()->SplitMatchRegex);
  EXPECT_EQ(pieces.pieces, (std::vector<std::string>{"mid"}));
  EXPECT_EQ(pieces.format, "[a][b]||||[c]");
  EXPECT_EQ(TextTranslateBehaviour::Reassemble("||||:||||", {"1"}), "1:");
  EXPECT_EQ(TextTranslateBehaviour::Reassemble("||||", {"1", "2"}), "1");
  EXPECT_EQ(TextTranslateBehaviour::PiecesJson({"a\"b", "c\\d"}), "[\"a\\\"b\",\"c\\\\d\"]");
}

TEST_F(TranslateTest, EveryFailureIsAnsweredOnce) {
  // A service error code is passed on.
  Reply("{\"code\":2001,\"msg\":\"too many\"}");
  auto limited = Translate("bonjour, le monde");
  ASSERT_TRUE(Answered(*limited));
  EXPECT_EQ(limited->answers, std::vector<std::string>{"error 2001 too many"});

  // An unreadable reply, and a success without pieces.
  peer_->ResetBehaviour();
  Reply("<html>busy</html>", 503);
  auto unreadable = Translate("bonjour, le monde");
  ASSERT_TRUE(Answered(*unreadable));
  EXPECT_EQ(unreadable->answers, std::vector<std::string>{"error -1 unreadable reply"});
  peer_->ResetBehaviour();
  Reply("{\"code\":0,\"msg\":\"ok\",\"data\":{\"tr\":\"[]\"}}");
  auto empty = Translate("bonjour, le monde");
  ASSERT_TRUE(Answered(*empty));
  EXPECT_EQ(empty->answers, std::vector<std::string>{"error -1 no translation in the reply"});

  // No answer in time: the request times out.
  peer_->ResetBehaviour();
  Reply(Translated({"late"}), 200, 10s);
  auto slow = Translate("bonjour, le monde");
  Step(2);
  now_ += (TextTranslateBehaviour::kTimeoutSeconds + 1) * 1000;
  ASSERT_TRUE(Answered(*slow));
  ASSERT_EQ(slow->answers.size(), 1u);
  EXPECT_EQ(slow->answers[0].rfind("error -1 ", 0), 0u) << slow->answers[0];

  // Nobody listening.
  TextTranslateHelper::ServiceUrl() = "http://127.0.0.1:1";
  auto refused = Translate("bonjour, le monde");
  ASSERT_TRUE(Answered(*refused));
  EXPECT_EQ(refused->answers.size(), 1u);
  EXPECT_EQ(refused->answers[0].rfind("error -1 ", 0), 0u);
}

TEST_F(TranslateTest, TranslatingWithoutOptionsIsAProgrammingError) {
  helper()->SetTextTranslateOption(nullptr);
  EXPECT_THROW(Translate("hello"), std::logic_error);
  EXPECT_EQ(TextTranslateBehaviour::LanguageNumber(SystemLanguage::Korean), 4);
  EXPECT_EQ(TextTranslateBehaviour::LanguageNumber(SystemLanguage::English), 0);
  EXPECT_TRUE(engine::SceneObject::FindByName(TextTranslateHelper::TRANSLATE_SCENEOBJECT_NAME));
}

}  // namespace
