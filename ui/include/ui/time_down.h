#pragma once
// Countdown widgets: one base moves a value from a start to an end over a number of
// milliseconds of real time, refreshes the view about once a second (counted in scaled frame
// time), fires an optional action shortly before the end and an end action. The kinds differ
// in how they show the value. Main thread only.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/type_registry.h"
#include "engine/ui_controls.h"
#include "engine/ui_graphics.h"

class TimeDownBase : public engine::Component {
  ENGINE_COMPONENT(TimeDownBase, "TimeDownBase", engine::Component)

 public:
  static constexpr int32_t refreshSecondCount = 1;

  float Value() const { return value_; }
  bool IsStop() const { return isStop_; }
  std::function<void()> OnEnd;
  std::function<void()> OnFree;

 protected:
  TimeDownBase() = default;
  virtual void OnUpdateUI() = 0;
  void StartTimeDown(int64_t cdMs, float from, float to, int32_t freeTime);
  void OnStep() override;
  // The remaining time as whole milliseconds (the value read as milliseconds, clamped).
  int64_t RemainingMs() const;
  bool isStop_ = false;

 private:
  void Tick(float frameTime);
  float from_ = 0, to_ = 0, totalTime_ = 0, freeTotleTime_ = 0, preTime_ = 0;
  double beginTime_ = 0;
  float value_ = 0;
  bool needFreeAct_ = false;
};

class TimeDownLabel : public TimeDownBase {
  ENGINE_COMPONENT(TimeDownLabel, "TimeDownLabel", TimeDownBase)

 public:
  TimeDownLabel() = default;
  engine::Ref<engine::Text> txt;
  std::string _format = R"({0:hh\:mm\:ss})";
  bool needInterval = false;
  bool isCustomFormat = false;
  void SetCD(int64_t cdMs, const std::string& format, int32_t freeTime);
  void SetNameInterval(const std::string& name);
  static void Describe(engine::TypeBuilder<TimeDownLabel>& t);

 protected:
  void OnCreated() override;
  void OnUpdateUI() override;
};

class TimeDownFillAmount : public TimeDownBase {
  ENGINE_COMPONENT(TimeDownFillAmount, "TimeDownFillAmount", TimeDownBase)

 public:
  TimeDownFillAmount() = default;
  engine::Ref<engine::Image> imgBar;
  engine::Image* ImgBar();
  void SetCD(int64_t totalTimeMs, float from, float to);

 protected:
  void OnUpdateUI() override;
};

class TimeDownProgressImage : public TimeDownBase {
  ENGINE_COMPONENT(TimeDownProgressImage, "TimeDownProgressImage", TimeDownBase)

 public:
  TimeDownProgressImage() = default;
  engine::Ref<engine::Image> image;
  void SetCD(int64_t totalTimeMs, float from, float to);

 protected:
  void OnCreated() override;
  void OnUpdateUI() override;
};

class NumDownLabel : public TimeDownBase {
  ENGINE_COMPONENT(NumDownLabel, "NumDownLabel", TimeDownBase)

 public:
  NumDownLabel() = default;
  engine::Ref<engine::Text> txt;
  std::string _format;
  // From `value` down to `stopValue` at `speedS` units per second (at once when speedS ≤ 0).
  void SetCD(float value, float speedS, const std::string& format, float stopValue);
  void SetCD(int64_t cdMs, float from, float to, const std::string& format);

 protected:
  void OnCreated() override;
  void OnUpdateUI() override;
};

// The remaining time through the scripts' formatter (or the core's), optionally put into a
// composite format as {0}.
class TimeDownLabel2 : public TimeDownBase {
  ENGINE_COMPONENT(TimeDownLabel2, "TimeDownLabel2", TimeDownBase)

 public:
  TimeDownLabel2() = default;
  std::function<std::string(int64_t)> TimeFormatFunc;
  engine::Ref<engine::Text> txt;
  std::string _format;
  bool needInterval = false;
  void SetCD(int64_t cdMs, const std::string& format, int32_t freeTime);
  void SetNameInterval(const std::string& name);
  static void Describe(engine::TypeBuilder<TimeDownLabel2>& t);

 protected:
  void OnCreated() override;
  void OnUpdateUI() override;
};

// A name and the remaining time: "name hh:mm:ss" (days when long) or "name" + hours, minutes,
// seconds.
class TimeDownDesLabel : public TimeDownBase {
  ENGINE_COMPONENT(TimeDownDesLabel, "TimeDownDesLabel", TimeDownBase)

 public:
  TimeDownDesLabel() = default;
  engine::Ref<engine::Text> txt;
  std::string nameWords;
  bool showDay = false;
  void SetCD(const std::string& name, int64_t cdMs, int32_t freeTime, bool show_day);
  static void Describe(engine::TypeBuilder<TimeDownDesLabel>& t);

 protected:
  void OnCreated() override;
  void OnUpdateUI() override;
};

// Alternates every four seconds between a status view (status words and the time) and a name
// view, fading the canvas group in at each switch.
class TimeDownStatusLabel : public TimeDownBase {
  ENGINE_COMPONENT(TimeDownStatusLabel, "TimeDownStatusLabel", TimeDownBase)

 public:
  static constexpr float INTERVALTIME = 4.0f;
  TimeDownStatusLabel() = default;
  engine::Ref<engine::Text> txt;
  engine::Ref<engine::Text> status;
  std::string nameWords;
  std::string statusWords;
  engine::Ref<engine::CanvasGroup> canvasGroup;
  bool isStatus = false;
  void SetCD(engine::CanvasGroup* group, const std::string& name, const std::string& statusText, int64_t cdMs,
             int32_t freeTime);
  void PlayFade(float delayTime);
  static void Describe(engine::TypeBuilder<TimeDownStatusLabel>& t);

 protected:
  void OnCreated() override;
  void OnUpdateUI() override;
  void OnDestroyed() override;

 private:
  void CancelFade();
  int ltDescr_ = 0;  // the running tween's id, 0 for none
};

class TimeDownSlider : public TimeDownBase {
  ENGINE_COMPONENT(TimeDownSlider, "TimeDownSlider", TimeDownBase)

 public:
  TimeDownSlider() = default;
  engine::Ref<engine::Slider> slider;
  void SetCD(int64_t totalTimeMs, float from, float to);
  static void Describe(engine::TypeBuilder<TimeDownSlider>& t);

 protected:
  void OnCreated() override;
  void OnUpdateUI() override;
};

void RegisterTimeDownTypes(engine::TypeRegistry& registry);
